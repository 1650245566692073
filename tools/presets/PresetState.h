#pragma once

#include "presets/FactoryPresets.h"

#include <juce_core/juce_core.h>

// A factory preset as a state block of the plug-in, saved by its own processor and then without
// the Oversample child (presets/PresetBlocks.h).
juce::MemoryBlock presetState (const FactoryPreset& preset);

// The same block as JUCE's VST3 wrapper hands it to hosts, as the preset files hold it.
juce::MemoryBlock vst3ComponentState (const FactoryPreset& preset);
