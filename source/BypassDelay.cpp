/*
 * Plays bypassed audio late by a set number of samples, block by block. Played and bypassed blocks
 * alike leave their tail in newest through rememberChannel, and delay fills the start of its
 * output from there. prepare must run first, with at least as many channels as the blocks carry.
 */
#include "BypassDelay.h"

#include <algorithm>

void BypassDelay::prepare (int numChannels, int longestDelay)
{
    newest.setSize (numChannels, longestDelay);
    newest.clear();
    startOfBlock.assign (static_cast<size_t> (longestDelay), 0.0f);
}

void BypassDelay::remember (const juce::dsp::AudioBlock<float>& block)
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        rememberChannel (channel, block.getChannelPointer (channel), block.getNumSamples());
}

void BypassDelay::delay (const juce::dsp::AudioBlock<float>& block, int delay)
{
    const auto length = static_cast<size_t> (juce::jlimit (0, newest.getNumSamples(), delay));
    const auto numSamples = block.getNumSamples();

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* kept = newest.getReadPointer (static_cast<int> (channel));
        const auto* keptEnd = kept + newest.getNumSamples();
        std::copy (keptEnd - length, keptEnd, startOfBlock.begin());

        auto* samples = block.getChannelPointer (channel);
        // The input must be kept before the move below overwrites it, but after startOfBlock has
        // taken the older samples this call may push out.
        rememberChannel (channel, samples, numSamples);

        // The block moves later by length, and the newest samples before it fill its start.
        if (length > 0 && numSamples > length)
            std::copy_backward (samples, samples + numSamples - length, samples + numSamples);

        // With a length of 5 and a block of 2, the two oldest of the five go out and the other
        // three wait in newest.
        std::copy (startOfBlock.begin(), startOfBlock.begin() + static_cast<std::ptrdiff_t> (juce::jmin (length, numSamples)), samples);
    }
}

void BypassDelay::rememberChannel (size_t channel, const float* samples, size_t numSamples)
{
    auto* kept = newest.getWritePointer (static_cast<int> (channel));
    const auto capacity = static_cast<size_t> (newest.getNumSamples());
    // With a capacity of 4, a block of 3 leaves one old sample in place, and a block of 6 leaves
    // none and stores its last four.
    const auto arriving = juce::jmin (numSamples, capacity);

    std::copy (kept + arriving, kept + capacity, kept);
    std::copy (samples + numSamples - arriving, samples + numSamples, kept + capacity - arriving);
}
