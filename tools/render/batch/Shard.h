#pragma once

#include <juce_core/juce_core.h>

// --shard K/N: this process renders every N-th job of the list, starting with the K-th, so that N
// processes started with K = 1 to N render each job exactly once, wherever they run.
struct Shard
{
    int index = 1, count = 1;

    static constexpr int maxCount = 100000;

    // jobNumber counts from 1 in list order.
    bool contains (size_t jobNumber) const
    {
        return (jobNumber - 1) % static_cast<size_t> (count) + 1 == static_cast<size_t> (index);
    }
};

// "K/N" with 1 <= K <= N <= maxCount; throws UsageError otherwise.
Shard parseShard (const juce::String& text);
