// Lanes: [L, R] of filter n, then [L, R] of filter n + 1 a frame behind; matches a chain of juce::dsp::IIR::Filter<float>.
#pragma once

#include "lanes/LaneBiquad.h"

// A chain of biquads (juce::dsp::IIR::Filter<float> of order two, one per channel) packed two to a
// register: lanes 0-1 run one filter and lanes 2-3 the next, a frame behind, so a chain of n takes
// (n + 1) / 2 registers and every instruction does the work of four. Each filter still sees its
// frames in order and does JUCE's arithmetic on them; at the ends of a block, where the filters'
// frames are out of step, the lanes of a filter with no frame to take keep their memories.
template <size_t numFilters>
class LanePairedBiquadCascade
{
public:
    void setCoefficients (size_t filterIndex, const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
    {
        jassert (filterIndex < numFilters);
        registers[filterIndex / 2].setCoefficients (coefficients, filterIndex % 2 == 1);
    }

    void reset() noexcept
    {
        for (auto& pair : registers)
            pair.reset();
    }

    void process (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const lanes::BlockChannels channels (block);

        if (channels.count == 0)
            return;
        const auto numSamples = block.getNumSamples();
        const auto numSteps = numSamples + lag;

        // A local copy keeps the memories in registers (see LaneFilterCascade).
        auto working = registers;
        std::array<lanes::Lanes, numRegisters> outputs;
        outputs.fill (lanes::Lanes::expand (0.0f));

        // Step t feeds filter j its frame t - j: the input frame to the first, and to each other
        // the output of the one before, from the step before.
        const auto step = [&] (size_t t, auto atBlockEdge)
        {
            auto previous = outputs;
            const auto input = t < numSamples ? lanes::loadFrame (channels.pointers, channels.count, t) : lanes::Lanes::expand (0.0f);

            for (size_t k = 0; k < numRegisters; ++k)
            {
                const auto in = k == 0 ? lanes::pairOf (input, previous[0]) : lanes::secondOfFirstOf (previous[k - 1], previous[k]);

                if constexpr (atBlockEdge)
                {
                    const auto before = working[k];
                    outputs[k] = working[k].processSample (in);
                    working[k].keepLanes (before, activeLanes (t, k, numSamples));
                }
                else
                {
                    outputs[k] = working[k].processSample (in);
                }
            }

            if (t >= lag)
            {
                const auto last = outputs[numRegisters - 1];
                lanes::storeFrame (numFilters % 2 == 1 ? last : lanes::secondFrameTwice (last), channels.pointers, channels.count, t - lag);
            }
        };

        const auto steadyStart = std::min (lag, numSteps);
        const auto steadyEnd = std::max (steadyStart, numSamples);

        for (size_t t = 0; t < steadyStart; ++t)
            step (t, std::true_type {});

        for (size_t t = steadyStart; t < steadyEnd; ++t)
            step (t, std::false_type {});

        for (size_t t = steadyEnd; t < numSteps; ++t)
            step (t, std::true_type {});

        for (auto& pair : working)
            pair.snapToZero();

        registers = working;
    }

private:
    static constexpr size_t numRegisters = (numFilters + 1) / 2;
    static constexpr size_t lag = numFilters - 1;

    // The lanes of register k whose filters have a frame of this block at step t.
    static lanes::Lanes::vMaskType activeLanes (size_t t, size_t k, size_t numSamples) noexcept
    {
        const auto active = [&] (size_t filter) { return filter < numFilters && t >= filter && t - filter < numSamples; };
        lanes::Lanes::vMaskType mask;

        for (size_t lane = 0; lane < lanes::Lanes::size(); ++lane)
            mask.set (lane, active (2 * k + (lane / 2) % 2) ? ~0u : 0u);

        return mask;
    }

    std::array<LaneBiquad, numRegisters> registers;
};
