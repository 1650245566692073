#pragma once

#include "PluginProcessor.h"

// Sets one parameter from the text a user would type into the host, through the parameter's own
// text-to-value function. Unlike the host field, it refuses what that function would quietly turn
// into something else: an unknown ID, a mode name not in the list, a number that is not a number.
// Throws UsageError; returns a note for a value outside the range, which the range clamps, or an
// empty string.
juce::String applySetting (HalvekAudioProcessor& processor, const juce::String& id, const juce::String& text);

// One line per parameter: ID, range or mode names, default.
juce::String describeParameters (HalvekAudioProcessor& processor);
