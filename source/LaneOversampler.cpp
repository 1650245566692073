/*
 * Raises a block to between 2 and 16 times its rate and brings it back, carrying each frame
 * through the whole chain of half-band stages before the next frame starts. processSamplesUp fills
 * the oversampled buffer and returns a view of it, the caller changes that view in place, and
 * processSamplesDown reads the same buffer. The constructor also derives the short delay that
 * rounds the total latency to whole samples. initProcessing has to run before either direction,
 * because it sizes the buffer.
 */
#include "LaneOversampler.h"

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
}

LaneOversampler::LaneOversampler (size_t channels, size_t numStages)
    : numChannels (channels), factor (size_t { 1 } << numStages)
{
    jassert (numChannels >= 1 && numChannels <= 2);
    // Both directions use stages[0] unconditionally, and their stack arrays hold eight pairs,
    // enough for the 16 frames of four stages.
    jassert (numStages >= 1 && numStages <= maximumStages);

    // The designs Oversampling's constructor asks for at maximum quality.
    stages.reserve (numStages);

    for (size_t n = 0; n < numStages; ++n)
        stages.emplace_back (0.10f * (n == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * (float) n,
                             0.12f * (n == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * (float) n);

    // Oversampling::updateDelayLine, then DelayLine::setDelay for its Thiran interpolation.
    const auto uncompensated = uncompensatedLatency (numChannels, numStages);
    auto fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));

    // A latency of 3.25 leaves 0.75 to add and becomes 4. A latency of 3.6 leaves 0.4, which is
    // below the Thiran range, so a further sample is added: the delay is 1.4 and the latency 5.
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    latency = uncompensated + fractionalDelay;
    delayed = fractionalDelay > 0.0f;

    const auto delayTime = juce::jlimit (0.0f, 8.0f, fractionalDelay);
    auto wholeSamples = static_cast<int> (std::floor (delayTime));
    auto fraction = delayTime - (float) wholeSamples;

    // Moves one whole sample back into the fraction, so a delay of 1.4 splits into 1 and 0.4 and
    // ends as 0 and 1.4. Alpha is then -0.4 / 2.4, about -0.167.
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
    oversampled.setSize (static_cast<int> (numChannels), static_cast<int> (maximumNumberOfSamplesBeforeOversampling * factor),
                         false, false, true);
    reset();
}

void LaneOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();

    oversampled.clear();
    delay.previousInput = delay.previousOutput = lanes::Lanes::expand (0.0f);
}

juce::dsp::AudioBlock<float> LaneOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    const auto numSamples = inputBlock.getNumSamples();
    jassert (inputBlock.getNumChannels() == numChannels);
    jassert (numSamples * factor <= static_cast<size_t> (oversampled.getNumSamples()));

    // In mono both pointers name channel 0, so the second is still valid.
    const float* input[2] = { inputBlock.getChannelPointer (0), inputBlock.getChannelPointer (numChannels - 1) };
    float* output[2] = { oversampled.getWritePointer (0), oversampled.getWritePointer (static_cast<int> (numChannels) - 1) };
    std::array<lanes::Lanes, (1 << maximumStages) / 2> pairStore, nextPairStore;
    auto* pairs = pairStore.data();
    auto* nextPairs = nextPairStore.data();

    for (size_t i = 0; i < numSamples; ++i)
    {
        pairs[0] = stages[0].up (lanes::firstFrameTwice (lanes::loadFrame (input, numChannels, i)));
        size_t numPairs = 1;

        for (size_t s = 1; s < stages.size(); ++s, numPairs *= 2)
        {
            for (size_t j = 0; j < numPairs; ++j)
            {
                // The earlier frame goes first because both calls advance the same stage's
                // memories.
                nextPairs[2 * j] = stages[s].up (lanes::firstFrameTwice (pairs[j]));
                nextPairs[2 * j + 1] = stages[s].up (lanes::secondFrameTwice (pairs[j]));
            }

            std::swap (pairs, nextPairs);
        }

        for (size_t j = 0; j < numPairs; ++j)
            lanes::storeFramePair (pairs[j], output, numChannels, i * factor + 2 * j);
    }

    for (auto& stage : stages)
        stage.snapUpToZero();

    // The view points into the member buffer, so the next upsampling call overwrites it.
    return juce::dsp::AudioBlock<float> (oversampled).getSubBlock (0, numSamples * factor);
}

void LaneOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    const auto numSamples = outputBlock.getNumSamples();
    jassert (outputBlock.getNumChannels() == numChannels);
    jassert (numSamples * factor <= static_cast<size_t> (oversampled.getNumSamples()));

    const float* input[2] = { oversampled.getReadPointer (0), oversampled.getReadPointer (static_cast<int> (numChannels) - 1) };
    float* output[2] = { outputBlock.getChannelPointer (0), outputBlock.getChannelPointer (numChannels - 1) };
    std::array<lanes::Lanes, (1 << maximumStages) / 2> pairStore, nextPairStore;
    auto* pairs = pairStore.data();
    auto* nextPairs = nextPairStore.data();

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto numPairs = factor / 2;

        for (size_t j = 0; j < numPairs; ++j)
            pairs[j] = lanes::loadFramePair (input, numChannels, i * factor + 2 * j);

        // Runs the stages in reverse, halving the pairs each time: at a factor of 8, four pairs
        // become two, then one. Stage 0 stays outside the loop because its result is a single
        // frame, not half of a pair.
        for (auto s = stages.size() - 1; s > 0; --s)
        {
            numPairs /= 2;

            for (size_t j = 0; j < numPairs; ++j)
            {
                // Kept in its own statement because C++ does not fix the order in which arguments
                // are evaluated, and down() must see the earlier pair first.
                const auto first = stages[s].down (pairs[2 * j]);
                nextPairs[j] = lanes::pairOf (first, stages[s].down (pairs[2 * j + 1]));
            }

            std::swap (pairs, nextPairs);
        }

        const auto frame = stages[0].down (pairs[0]);
        // The delay runs at the original rate, the rate in which the latency is counted.
        lanes::storeFrame (delayed ? delay.process (frame) : frame, output, numChannels, i);
    }

    for (auto& stage : stages)
        stage.snapDownToZero();
}
