#pragma once

#include "PluginProcessor.h"

// Reads a state block saved by the plug-in, or the preset in a .vstpreset file (which, as every
// preset, leaves Oversample alone); throws RenderFailure if the file is not a regular file of at
// most 1 MiB or is a damaged preset file.
juce::MemoryBlock readStateFile (const juce::File& file);

// Loads the block through the plug-in's own guarded restore; throws RenderFailure, naming the
// file it came from, if the restore refuses it (the plug-in itself ignores those silently).
void restoreState (HalvekAudioProcessor& processor, const juce::MemoryBlock& state, const juce::File& source);
