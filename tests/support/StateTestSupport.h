/*
 * Reads and writes the parameters as plain values in parameterIDs order, and saves or restores the
 * processor's state as a memory block. Comparing treeValues with engineValues shows whether a
 * change has reached the engine.
 */
#pragma once

#include "Parameters.h"
#include "PluginProcessor.h"

#include <array>

// The seven parameter values in host order: input, drive, texture, color, oversample, mix, output.
using ParameterValues = std::array<float, 7>;

inline ParameterValues treeValues (HalvekAudioProcessor& processor)
{
    ParameterValues values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.valueTreeState.getRawParameterValue (*parameterIDs[i])->load();

    return values;
}

// What the audio path will use: the engine's own copies.
inline ParameterValues engineValues (const HalvekAudioProcessor& processor)
{
    const auto& e = processor.engine;
    // This order is written by hand, so it must change together with parameterIDs.
    return { e.input.load(), e.drive.load(), e.texture.load(), e.color.load(),
             e.oversample.load(), e.mix.load(), e.output.load() };
}

inline void setValues (HalvekAudioProcessor& processor, const ParameterValues& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = processor.valueTreeState.getParameter (*parameterIDs[i]);
        // convertTo0to1 first snaps the value to the parameter's range and step, so the value read
        // back can differ from the one passed in.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
    }
}

inline juce::MemoryBlock saveState (HalvekAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (HalvekAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
