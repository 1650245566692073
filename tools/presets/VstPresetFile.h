#pragma once

#include <juce_core/juce_core.h>

// The class ID of the VST3's component as JUCE's wrapper declares it (JUCE_VST3_CAN_REPLACE_VST2
// off), in the 32 hexadecimal digits preset files carry.
juce::String vst3ComponentClassId();

// Steinberg's preset file (public.sdk/source/vst/vstpresetfile.cpp, format version 1): the header
// with the class ID, the component state as the one chunk, and the chunk list.
juce::MemoryBlock vstPresetFile (const juce::String& classId, const juce::MemoryBlock& componentState);
