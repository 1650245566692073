#pragma once

#include "presets/UserPresets.h"

// --preset NAME: a factory preset, or else the user's own preset of that name (a .vstpreset file in
// UserPresets::folder()). A factory preset's name always gives the factory preset, so that a
// render named by it is the same on every machine; a user file of that name is reached with
// --state FILE.

// Throws UsageError naming the factory presets and the user folder unless NAME is one of them.
void requireKnownPreset (const juce::String& name, const juce::String& option);

// The preset's state block, which the plug-in's guarded restore takes; throws RenderFailure with
// the reason when the user's file cannot be used.
juce::MemoryBlock namedPresetState (const juce::String& name);

// Throws UsageError unless NAME can be saved as a user preset: it keeps the name rule and is no
// factory preset's (which --preset would never reach).
void requireSavablePresetName (const juce::String& name);
