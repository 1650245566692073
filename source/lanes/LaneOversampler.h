// Lanes: per stage as LaneHalfBandStage, a frame [L, R, -, -] between stages; matches juce::dsp::Oversampling<float>.
#pragma once

#include "lanes/LaneHalfBandStage.h"

#include <tuple>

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
    // The section counts of JUCE's designs at maximum quality, stage by stage (up, then down);
    // LaneAllpassPaths checks them against the designs.
    using Stages = std::tuple<LaneHalfBandStage<LaneAllpassPaths<3, true>, LaneAllpassPaths<3, false>>,
                              LaneHalfBandStage<LaneAllpassPaths<2, true>, LaneAllpassPaths<2, false>>,
                              LaneHalfBandStage<LaneAllpassPaths<2, false>, LaneAllpassPaths<1, true>>,
                              LaneHalfBandStage<LaneAllpassPaths<2, false>, LaneAllpassPaths<1, true>>>;

    // The first-order Thiran allpass that Oversampling's DelayLine makes of the fractional delay it
    // adds for integer latency. That delay is always between 0.618 and 1.618 samples, where the
    // delay line's whole-sample part comes out zero: the output blends the newest input and the one
    // before it.
    struct ThiranDelay
    {
        // JUCE writes value2 + alpha * (value1 - v), and its build adds the product first.
        lanes::Lanes process (lanes::Lanes input) noexcept
        {
            const auto output = lanes::addKeepingFirstNaN (alpha * (input - previousOutput), previousInput);
            previousInput = input;
            previousOutput = output;
            return output;
        }

        lanes::Lanes alpha, previousInput, previousOutput;
    };

    template <size_t... index>
    static Stages makeStages (std::index_sequence<index...>);

    // Calls action with the number of stages as a compile-time constant.
    template <typename Action>
    void withStageCount (Action&& action) noexcept;

    template <size_t numStages>
    void up (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    template <size_t numStages>
    void down (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    size_t numChannels, numStages, factor;
    Stages stages;
    float latency = 0.0f;
    bool delayed = false;
    ThiranDelay delay;
    juce::AudioBuffer<float> oversampled;
};
