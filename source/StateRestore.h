#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a state block must pass around the framework's parsing before it may replace the state.
namespace StateRestore
{
    // Text that the framework's XML parser cannot take safely: checked before parsing.
    bool isUnsafeToParse (const void* data, int sizeInBytes);

    // The tree that replaces the state, or an invalid tree when the block cannot be used. A tree
    // is refused when its next save would not restore it (a repeated attribute), or holds more
    // elements than the parser is trusted with or more attributes than a save writes back quickly.
    //
    // On the way, a value that is not a number counts as missing, so the parameter takes its default instead of
    // NaN. A parameter that no child names gets a child holding its current value, so it keeps that
    // value and the next save writes it: the framework would add an empty child, from which the
    // parameter would take its default.
    juce::ValueTree treeToRestore (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters);
}
