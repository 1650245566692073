#pragma once

#include "delta/OversamplerRoundTrip.h"
#include "files/AudioOutput.h"
#include "files/SafeOutputFile.h"

#include <memory>
#include <optional>

// --delta: what the saturator adds, as a 32-bit float WAV: the output as written minus the input as
// the render's oversampler alone leaves it (its phase and band limit; at Oversample OFF the input
// itself), frame for frame. What remains is what drive, colour, curve, mix and the gains do. The
// input is decoded a second time alongside the output, so nothing of either waits in memory.
class DeltaOutput
{
public:
    // Throws RenderFailure if the delta file would be the input or the output, cannot be written,
    // or exists and replaceExisting is false.
    // The rendering processor's Oversample and the render's block size choose the round trip.
    DeltaOutput (const juce::File& deltaFile, const juce::File& input, const juce::File& output, SampleFormat outputFormat,
                 const HalvekAudioProcessor& rendering, int blockSize, bool replaceExisting);

    // The output's next frames, as handed to its file (before any rounding to its bit depth).
    void add (const juce::AudioBuffer<float>& output, int startSample, int numSamples);

    // Completes the file; its temporary file then waits for commit().
    std::unique_ptr<SafeOutputFile> finish();

private:
    std::unique_ptr<SafeOutputFile> file;
    OversamplerRoundTrip reference;
    SampleFormat outputFormat;
    std::optional<AudioOutput> writer;
    juce::AudioBuffer<float> referenceFrames, deltaFrames;
};

// A delta d with reference + d == output in float, where one exists: output - reference rounded,
// or a neighbour of it when the rounding of the difference and of the sum do not meet. Where
// neither does, the sum is within the last bit of d.
float deltaBetween (float reference, float output);
