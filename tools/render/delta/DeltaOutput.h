#pragma once

#include "files/AudioInput.h"
#include "files/AudioOutput.h"
#include "files/SafeOutputFile.h"

#include <memory>
#include <optional>

// --delta: what the saturator adds, the output as written minus the input, frame for frame, as a
// 32-bit float WAV. The input is decoded a second time alongside the output, so nothing of either
// waits in memory.
class DeltaOutput
{
public:
    // Throws RenderFailure if the delta file would be the input or the output, cannot be written,
    // or exists and replaceExisting is false.
    DeltaOutput (const juce::File& deltaFile, const juce::File& input, const juce::File& output, SampleFormat outputFormat,
                 bool replaceExisting);

    // The output's next frames, as handed to its file (before any rounding to its bit depth).
    void add (const juce::AudioBuffer<float>& output, int startSample, int numSamples);

    // Completes the file; its temporary file then waits for commit().
    std::unique_ptr<SafeOutputFile> finish();

private:
    std::unique_ptr<SafeOutputFile> file;
    AudioInput input;
    SampleFormat outputFormat;
    std::optional<AudioOutput> writer;
    juce::AudioBuffer<float> inputFrames, deltaFrames;
};

// A delta d with input + d == output in float, where one exists: output - input rounded, or a
// neighbour of it when the rounding of the difference and of the sum do not meet.
float deltaBetween (float input, float output);
