#pragma once

#include "presets/VstPresetFile.h"

// A preset file whose state block holds this text, framed as the plug-in frames it: for damaged
// and hostile states inside an intact file.
inline juce::MemoryBlock presetFileWithState (const juce::String& xml)
{
    juce::MemoryBlock state;
    juce::MemoryOutputStream out (state, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
    out << xml;
    out.writeByte (0);
    out.flush();
    return vstPresetFile (vst3ComponentClassId(), state);
}
