#pragma once

#include <juce_dsp/juce_dsp.h>

// Hands the block to process in consecutive slices of at most maximumLength samples: hosts that
// exceed the block size they announced get it in prepared-size pieces. The reference chain slices
// with this too, so both see the same slice boundaries.
template <typename Process>
void forEachSlice (const juce::dsp::AudioBlock<float>& block, int maximumLength, Process&& process)
{
    const auto numSamples = block.getNumSamples();
    const auto sliceLength = static_cast<size_t> (maximumLength);

    for (size_t start = 0; start < numSamples; start += sliceLength)
        process (block.getSubBlock (start, juce::jmin (sliceLength, numSamples - start)));
}
