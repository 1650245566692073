/*
 * Packs a component state into a VST3 preset file and spells the class ID its header needs. The
 * file is laid out as header, state, then a list giving the state's offset and size.
 */
#include "VstPresetFile.h"

juce::String vst3ComponentClassId()
{
    // DECLARE_CLASS_IID (JuceVST3Component, 0xABCDEF01, 0x9182FAEB, manufacturer code, plug-in code)
    const juce::uint32 words[] { 0xABCDEF01u, 0x9182FAEBu, static_cast<juce::uint32> (JucePlugin_ManufacturerCode),
                                 static_cast<juce::uint32> (JucePlugin_PluginCode) };
    juce::String id;

    // Hex conversion drops leading zeros, so each word is padded to eight digits; four words then
    // give the 32 characters the header needs.
    for (const auto word : words)
        id << juce::String::toHexString (static_cast<juce::int64> (word)).paddedLeft ('0', 8).toUpperCase();

    return id;
}

juce::MemoryBlock vstPresetFile (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    jassert (classId.length() == 32);

    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    const auto stateSize = static_cast<juce::int64> (componentState.getSize());

    juce::MemoryBlock file;
    juce::MemoryOutputStream out (file, false);
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    // Offset of the chunk list: a 100-byte state after the 48-byte header puts it at 148.
    out.writeInt64 (headerSize + stateSize);
    out.write (componentState.getData(), componentState.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 (stateSize);
    out.flush();
    return { out.getData(), out.getDataSize() };
}
