#pragma once

#include "PluginProcessor.h"

// A preset is a state block of the plug-in without its Oversample child: restoring it sets every
// other parameter and keeps the current choice (oversampling costs processor time and latency,
// which the user chose for the session).

// The processor's settings as a preset.
juce::MemoryBlock presetStateOf (HalvekAudioProcessor& processor);

// A state block, which may come from anywhere, as a preset: fails with the reason when it is not a
// state block of this plug-in that can be parsed safely.
juce::Result presetStateFrom (const juce::MemoryBlock& state, juce::MemoryBlock& preset);

// The state as JUCE's VST3 wrapper hands it to hosts: followed by the wrapper's private data (the
// host's bypass, off), which its restore strips again before the plug-in sees the block.
juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& pluginState);

// The plug-in's own block inside a component state, as the wrapper's restore finds it: without
// the private data when it ends with the wrapper's mark. Fails when the sizes do not add up.
juce::Result pluginStateOf (const juce::MemoryBlock& componentState, juce::MemoryBlock& pluginState);
