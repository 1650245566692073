#pragma once

#include "AudioInput.h"
#include "AudioOutput.h"
#include "PluginProcessor.h"

#include <functional>

// Peak and RMS over every channel of a signal.
struct SignalLevels
{
    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    float peakDecibels() const;
    float rmsDecibels() const;

    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 numValues = 0;
};

struct RenderReport
{
    SignalLevels input, output;
    int latencyRemoved = 0;
    juce::int64 length = 0; // frames decoded, and so written
};

// Sets the processor's buses to numChannels in and out and prepares it as a host would for an
// offline render. Throws RenderFailure for a layout the plug-in refuses.
void prepareProcessor (HalvekAudioProcessor& processor, int numChannels, double sampleRate, int blockSize);

// Prepares the processor for the input's rate and channels and runs it over everything the input
// decodes, block by block, into the output. The output is aligned with the input: the processor's
// latency is cut from the front and made up with silence fed in after the end, so the output has
// exactly the decoded length. progress receives the fraction done after every block, as far as
// the input's header can tell before the end.
RenderReport renderAligned (HalvekAudioProcessor& processor, AudioInput& input, AudioOutput& output, int blockSize,
                            const std::function<void (double)>& progress);
