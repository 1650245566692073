#pragma once

#include "HalfBandStage.h"

#include <vector>

// juce::dsp::Oversampling<float> as the plug-in builds it: half-band polyphase IIR stages at maximum
// quality with integer latency. Each frame goes through every stage in turn, the channels in SIMD
// lanes, where JUCE runs each stage over the whole block one channel at a time; the coefficients,
// the latency and every sample are JUCE's. The blocks have the channels it was made for.
class LaneOversampler
{
public:
    LaneOversampler (size_t numChannels, size_t numStages);

    // Sizes the oversampled buffer (not on the audio thread) and clears every memory.
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);
    void reset() noexcept;

    float getLatencyInSamples() const noexcept { return latency; }
    size_t getOversamplingFactor() const noexcept { return factor; }

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

private:
    // The first-order Thiran allpass that Oversampling's DelayLine makes of the fractional delay it
    // adds for integer latency. That delay is always between 0.618 and 1.618 samples, where the
    // delay line's whole-sample part comes out zero: the output blends the newest input and the one
    // before it.
    struct ThiranDelay
    {
        lanes::Lanes process (lanes::Lanes input) noexcept
        {
            const auto output = previousInput + alpha * (input - previousOutput);
            previousInput = input;
            previousOutput = output;
            return output;
        }

        lanes::Lanes alpha, previousInput, previousOutput;
    };

    static constexpr size_t maximumStages = 4;

    size_t numChannels, factor;
    std::vector<HalfBandStage> stages;
    float latency = 0.0f;
    bool delayed = false;
    ThiranDelay delay;
    juce::AudioBuffer<float> oversampled;
};
