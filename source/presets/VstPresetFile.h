#pragma once

#include <juce_core/juce_core.h>

// Steinberg's preset file (public.sdk/source/vst/vstpresetfile.cpp, format version 1): a header
// with the class ID and the offset of the chunk list, the chunks, then the list of their IDs,
// offsets and sizes. This plug-in's files hold one chunk, "Comp", the component state.

// The class ID of the VST3's component as JUCE's wrapper declares it (JUCE_VST3_CAN_REPLACE_VST2
// off), in the 32 hexadecimal digits preset files carry.
juce::String vst3ComponentClassId();

// The file holding componentState as its one chunk.
juce::MemoryBlock vstPresetFile (const juce::String& classId, const juce::MemoryBlock& componentState);

// The "Comp" chunk of a preset file made for this plug-in's class ID; fails with the reason when
// the bytes are not such a file or a chunk lies outside them.
juce::Result readVstPresetFile (const juce::MemoryBlock& file, juce::MemoryBlock& componentState);
