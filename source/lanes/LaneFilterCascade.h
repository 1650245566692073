// Lanes: [L, R, 0, 0], one frame through every filter; matches a chain of JUCE filters run block by block.
#pragma once

#include "lanes/LaneFrames.h"

#include <tuple>

// A chain of lane filters (LaneBiquad, LaneLinkwitzRileyHighPass) run over a block one frame at a
// time, each frame through every filter, then each filter's end-of-block snap to zero: the same
// samples as running each JUCE filter over the whole block in turn, but the filters' feedback loops
// overlap instead of waiting on each other. The block has the channels the filters were reset for.
template <typename... Filters>
class LaneFilterCascade
{
public:
    template <size_t index>
    auto& filter() noexcept { return std::get<index> (filters); }

    void reset() noexcept
    {
        std::apply ([] (auto&... each) { (each.reset(), ...); }, filters);
    }

    void process (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const lanes::BlockChannels channels (block);

        if (channels.count == 0)
            return;

        // A local copy lets the memories stay in registers: a store of samples could otherwise
        // overwrite them, as far as the compiler knows, and every feedback loop would go through memory.
        auto working = filters;

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            auto frame = lanes::loadFrame (channels.pointers, channels.count, i);
            std::apply ([&frame] (auto&... each) { ((frame = each.processSample (frame)), ...); }, working);
            lanes::storeFrame (frame, channels.pointers, channels.count, i);
        }

        std::apply ([] (auto&... each) { (each.snapToZero(), ...); }, working);
        filters = working;
    }

private:
    std::tuple<Filters...> filters;
};
