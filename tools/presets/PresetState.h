#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

// A preset as a state block of the plug-in, saved by its own processor and then without the
// Oversample child: restoring it sets every other parameter and keeps the current choice.
juce::MemoryBlock presetState (const FactoryPreset& preset);

// The same block as JUCE's VST3 wrapper hands it to hosts: followed by the wrapper's private data
// (the host's bypass, off), which its restore strips again before the plug-in sees the block.
juce::MemoryBlock vst3ComponentState (const FactoryPreset& preset);
