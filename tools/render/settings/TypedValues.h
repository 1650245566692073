#pragma once

#include "PluginProcessor.h"

#include <optional>

// A decimal number and nothing else (spaces around it aside): "6", "-0.5", "1e-3"; not "0x10",
// "1_0", "6.5.5", "inf".
std::optional<double> decimalNumber (const juce::String& text);

// A decimal number, optionally followed by the unit (letter case aside, spaces before it
// allowed): "-1", "-1 dBTP", "-1dbtp"; not "-1 dBTP9" or "-1 LUFS".
std::optional<double> numberWithUnit (const juce::String& text, const juce::String& unit);

// Sets one parameter from the text a user would type into the host, through the parameter's own
// text-to-value function. Unlike the host field, it refuses what that function would quietly turn
// into something else: an unknown ID, a mode name not in the list, a number that is not a number.
// Throws UsageError; returns a note for a value outside the range, which the range clamps, or an
// empty string.
juce::String applySetting (HalvekAudioProcessor& processor, const juce::String& id, const juce::String& text);

// One line per parameter: ID, range or mode names, default.
juce::String describeParameters (HalvekAudioProcessor& processor);
