#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a state block must pass around the framework's parsing before it may replace the state.
namespace StateRestore
{
    // Text that the framework's XML parser cannot take safely: checked before parsing.
    bool isUnsafeToParse (const void* data, int sizeInBytes);

    // Whether the next save of this tree, once completed, restores to the same tree.
    bool restoresAfterSaving (const juce::ValueTree& restored);

    // A value that is not a number counts as missing, so the parameter takes its default instead of
    // NaN. A parameter that no child names gets a child holding its current value, so it keeps that
    // value and the next save writes it: the framework would add an empty child, from which the
    // parameter would take its default.
    void complete (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters);
}
