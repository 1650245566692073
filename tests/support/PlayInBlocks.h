#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace test
{
    // Plays the buffer through any processor (the plug-in in-process, or a hosted instance) in
    // blocks, calling beforeBlock (first sample of the block) ahead of each, as a host's automation
    // does. Header-only, for the console host too.
    template <typename BeforeBlock>
    void playInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize, BeforeBlock&& beforeBlock)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            beforeBlock (start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                           juce::jmin (blockSize, buffer.getNumSamples() - start));
            processor.processBlock (view, midi);
        }
    }
}
