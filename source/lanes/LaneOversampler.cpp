/*
 * Raises audio to a higher rate and brings it back one input frame at a time, recursing through
 * the half-band stages. The constructor designs the stages and works out the delay that makes the
 * latency whole; initProcessing then sizes the shared buffer, which has to happen before audio is
 * processed. processSamplesUp fills that buffer and hands out a view of it, and processSamplesDown
 * reads whatever the buffer then holds.
 */
#include "lanes/LaneOversampler.h"

#include <cmath>

namespace
{
    // Oversampling's own uncompensated latency: with integer latency off it reports just that.
    float uncompensatedLatency (size_t numChannels, size_t numStages)
    {
        const juce::dsp::Oversampling<float> reference (numChannels, numStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                         true, false);
        return reference.getLatencyInSamples();
    }

    template <typename Stages, typename Action>
    void forEachStage (Stages& stages, Action&& action)
    {
        std::apply ([&action] (auto&... stage) { (action (stage), ...); }, stages);
    }

    // From a pair of frames that stage s - 1 made, the top-rate frames from `index` on: depth first,
    // so every stage still takes its frames in order.
    template <size_t s, size_t numStages, typename Stages>
    forcedinline void upFrom (Stages& stages, lanes::Lanes pair, float* const* output, size_t numChannels, size_t index) noexcept
    {
        // This must be if constexpr: with four stages the other branch would ask a four-element
        // tuple for element 4.
        if constexpr (s == numStages)
        {
            lanes::storeFramePair (pair, output, numChannels, index);
        }
        else
        {
            auto& stage = std::get<s> (stages);
            upFrom<s + 1, numStages> (stages, stage.up (lanes::firstFrameTwice (pair)), output, numChannels, index);
            // The first half has to be finished before this call, because the stages carry memory
            // from frame to frame. With three stages and index 40, stage 1 puts its second half at
            // 44 and stage 2 splits each half again, so pairs land at 40, 42, 44 and 46.
            upFrom<s + 1, numStages> (stages, stage.up (lanes::secondFrameTwice (pair)), output, numChannels,
                                      index + (size_t { 1 } << (numStages - s)));
        }
    }

    // The frame at stage s's input rate that the top-rate frames from `index` on come down to.
    template <size_t s, size_t numStages, typename Stages>
    forcedinline lanes::Lanes downTo (Stages& stages, const float* const* input, size_t numChannels, size_t index) noexcept
    {
        if constexpr (s + 1 == numStages)
        {
            return std::get<s> (stages).down (lanes::loadFramePair (input, numChannels, index));
        }
        else
        {
            // Separate statements fix the order; as arguments of pairOf the two calls could run
            // either way round and feed the stages their frames out of order.
            const auto first = downTo<s + 1, numStages> (stages, input, numChannels, index);
            const auto second = downTo<s + 1, numStages> (stages, input, numChannels, index + (size_t { 1 } << (numStages - s - 1)));
            return std::get<s> (stages).down (lanes::pairOf (first, second));
        }
    }
}

// Builds every stage of the tuple whatever the stage count. Stage 0 gets half the transition
// widths, 0.05 and 0.06 at -90 and -75 dB, while stage 3 gets 0.10 and 0.12 at -60 and -45 dB.
template <size_t... index>
LaneOversampler::Stages LaneOversampler::makeStages (std::index_sequence<index...>)
{
    // The designs Oversampling's constructor asks for at maximum quality.
    return { std::tuple_element_t<index, Stages> (0.10f * (index == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * (float) index,
                                                  0.12f * (index == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * (float) index)... };
}

LaneOversampler::LaneOversampler (size_t channels, size_t stageCount)
    : numChannels (channels), numStages (stageCount), factor (size_t { 1 } << stageCount),
      stages (makeStages (std::make_index_sequence<std::tuple_size_v<Stages>>()))
{
    jassert (numChannels >= 1 && numChannels <= 2);
    jassert (numStages >= 1 && numStages <= std::tuple_size_v<Stages>);

    // Oversampling::updateDelayLine, then DelayLine::setDelay for its Thiran interpolation.
    const auto uncompensated = uncompensatedLatency (numChannels, numStages);
    auto fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));

    // A latency that is already whole gives 1 here and needs no delay. A latency of 3.25 gives
    // 0.75 and a total of 4; 3.5 gives 0.5, which is below 0.618 and becomes 1.5, for a total of
    // 5.
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    latency = uncompensated + fractionalDelay;
    delayed = fractionalDelay > 0.0f;

    const auto delayTime = juce::jlimit (0.0f, 8.0f, fractionalDelay);
    auto wholeSamples = static_cast<int> (std::floor (delayTime));
    auto fraction = delayTime - (float) wholeSamples;

    // Moves the whole sample into the fraction, as ThiranDelay remembers just one earlier input:
    // 1.5 splits into 1 and 0.5, then becomes 0 and 1.5, for an alpha of -0.2.
    if (fraction < 0.618f && wholeSamples >= 1)
    {
        fraction++;
        wholeSamples--;
    }

    jassert (wholeSamples == 0 && fraction != 0.0f);
    delay.alpha = lanes::Lanes::expand ((1 - fraction) / (1 + fraction));
}

void LaneOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    // The last flag lets a smaller size reuse the memory already allocated. The old contents are
    // not kept, and reset clears the buffer.
    oversampled.setSize (static_cast<int> (numChannels), static_cast<int> (maximumNumberOfSamplesBeforeOversampling * factor),
                         false, false, true);
    reset();
}

void LaneOversampler::reset() noexcept
{
    forEachStage (stages, [] (auto& stage) { stage.reset(); });
    oversampled.clear();
    delay.previousInput = delay.previousOutput = lanes::Lanes::expand (0.0f);
}

template <typename Action>
void LaneOversampler::withStageCount (Action&& action) noexcept
{
    switch (numStages)
    {
        case 1: action (std::integral_constant<size_t, 1>()); break;
        case 2: action (std::integral_constant<size_t, 2>()); break;
        case 3: action (std::integral_constant<size_t, 3>()); break;
        default: action (std::integral_constant<size_t, 4>()); break;
    }
}

juce::dsp::AudioBlock<float> LaneOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    jassert (inputBlock.getNumChannels() == numChannels);
    jassert (inputBlock.getNumSamples() * factor <= static_cast<size_t> (oversampled.getNumSamples()));

    withStageCount ([&] (auto count) { up<count> (inputBlock); });

    // A view, not a copy: changes made to it are what processSamplesDown reads, and the next call
    // overwrites it.
    return juce::dsp::AudioBlock<float> (oversampled).getSubBlock (0, inputBlock.getNumSamples() * factor);
}

void LaneOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    jassert (outputBlock.getNumChannels() == numChannels);
    jassert (outputBlock.getNumSamples() * factor <= static_cast<size_t> (oversampled.getNumSamples()));

    withStageCount ([&] (auto count) { down<count> (outputBlock); });
}

template <size_t count>
void LaneOversampler::up (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    // With one channel both pointers are to channel 0, so neither is left unset.
    const float* input[2] = { inputBlock.getChannelPointer (0), inputBlock.getChannelPointer (numChannels - 1) };
    float* output[2] = { oversampled.getWritePointer (0), oversampled.getWritePointer (static_cast<int> (numChannels) - 1) };

    // A local copy keeps the memories in registers: a store of samples could otherwise overwrite
    // them, as far as the compiler knows.
    auto working = stages;

    for (size_t i = 0; i < inputBlock.getNumSamples(); ++i)
    {
        const auto pair = std::get<0> (working).up (lanes::firstFrameTwice (lanes::loadFrame (input, numChannels, i)));
        upFrom<1, count> (working, pair, output, numChannels, i * factor);
    }

    forEachStage (working, [] (auto& stage) { stage.snapUpToZero(); });
    // The copy holds the memories of both directions, so up and down must not overlap: the later
    // write would undo the other's.
    stages = working;
}

template <size_t count>
void LaneOversampler::down (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    const float* input[2] = { oversampled.getReadPointer (0), oversampled.getReadPointer (static_cast<int> (numChannels) - 1) };
    float* output[2] = { outputBlock.getChannelPointer (0), outputBlock.getChannelPointer (numChannels - 1) };

    auto working = stages;
    auto thiran = delay;

    for (size_t i = 0; i < outputBlock.getNumSamples(); ++i)
    {
        const auto frame = downTo<0, count> (working, input, numChannels, i * factor);
        // The delay comes after the last stage because its length is counted in samples at the
        // base rate.
        lanes::storeFrame (delayed ? thiran.process (frame) : frame, output, numChannels, i);
    }

    forEachStage (working, [] (auto& stage) { stage.snapDownToZero(); });
    stages = working;
    delay = thiran;
}
