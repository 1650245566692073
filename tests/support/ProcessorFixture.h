/*
 * Drives the processor as a host would: parameters change through the notifying setter, audio
 * passes through processBlock in place, and results are compared bit for bit. Nothing here calls
 * prepareToPlay, so the caller prepares the processor, for blocks at least as long as the ones it
 * will send.
 */
#pragma once

#include "Parameters.h"
#include "PluginProcessor.h"
#include "TestSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace test
{
    // Sets a parameter by plain value the way a host does, so the engine copies follow.
    inline void setPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    inline void setPlain (HalvekAudioProcessor& processor, const std::map<juce::String, float>& values)
    {
        for (const auto& [id, value] : values)
            setPlain (processor.valueTreeState, id, value);
    }

    // Runs the whole buffer through the processor in blocks of at most blockSize samples.
    inline void processInBlocks (HalvekAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;

        // blockSize must be positive, or start would never advance. With 1000 samples and a
        // blockSize of 512, the blocks are 512 and 488 long.
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processor.processBlock (view, midi);
        }
    }

    // Compares bytes rather than values, so 0.0f and -0.0f differ while NaNs with equal bits
    // match.
    inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                             sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;

        return true;
    }
}
