#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Bypassed audio, delayed in place by as many samples as processed audio is late. It keeps the
// newest input of every block, played or bypassed, so a switch either way keeps the timing.
// Whole-block copies, because every played block pays for the keeping.
class BypassDelay
{
public:
    // Allocates, for delays up to longestDelay; nothing else here does.
    void prepare (int numChannels, int longestDelay);

    // A played block: keeps its newest samples, which a bypassed block after it may need.
    void remember (const juce::dsp::AudioBlock<float>& block);

    // A bypassed block: each channel delayed by delay samples, at most the longest prepared for.
    void delay (const juce::dsp::AudioBlock<float>& block, int delay);

private:
    void rememberChannel (size_t channel, const float* samples, size_t numSamples);

    juce::AudioBuffer<float> newest; // each channel's last input, oldest first
    std::vector<float> startOfBlock; // what a bypassed block of one channel starts with
};
