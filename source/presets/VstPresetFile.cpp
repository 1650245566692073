/*
 * Builds a preset file around a component state, and takes the state out of such a file again. The
 * writer lays down header, state and a one-entry chunk list in that order. The reader goes the
 * other way: the header's offset leads to the list, and the list's entry leads to the state.
 * Everything it reads may be damaged, so each offset is checked against the file's size before the
 * bytes there are touched.
 */
#include "presets/VstPresetFile.h"

namespace
{
    // 48 bytes: ID, version, class ID and list offset. No chunk or list may start before this.
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    constexpr juce::int64 listEntrySize = 4 + 8 + 8;

    // Steinberg's reader takes no more entries than this; nor do we.
    constexpr int mostListEntries = 128;

    // Subtracts instead of adding offset and size, whose sum could overflow when a file claims
    // huge values. With fileSize 100, offset 90 and size 20, 20 <= 10 fails.
    bool isInside (juce::int64 offset, juce::int64 size, juce::int64 fileSize)
    {
        return offset >= 0 && size >= 0 && offset <= fileSize && size <= fileSize - offset;
    }
}

juce::String vst3ComponentClassId()
{
    // DECLARE_CLASS_IID (JuceVST3Component, 0xABCDEF01, 0x9182FAEB, manufacturer code, plug-in code)
    const juce::uint32 words[] { 0xABCDEF01u, 0x9182FAEBu, static_cast<juce::uint32> (JucePlugin_ManufacturerCode),
                                 static_cast<juce::uint32> (JucePlugin_PluginCode) };
    juce::String id;

    // toHexString drops leading zeros, so each word is padded back to 8 digits (abcd becomes
    // 0000ABCD); four words then always give 32.
    for (const auto word : words)
        id << juce::String::toHexString (static_cast<juce::int64> (word)).paddedLeft ('0', 8).toUpperCase();

    return id;
}

juce::MemoryBlock vstPresetFile (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    // The header takes exactly 32 bytes from this string, whatever its length.
    jassert (classId.length() == 32);

    const auto stateSize = static_cast<juce::int64> (componentState.getSize());

    juce::MemoryBlock file;
    juce::MemoryOutputStream out (file, false);
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    // The list follows the state directly: 100 bytes of state put it at 148.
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

juce::Result readVstPresetFile (const juce::MemoryBlock& file, juce::MemoryBlock& componentState)
{
    const auto fileSize = static_cast<juce::int64> (file.getSize());
    const auto* bytes = static_cast<const char*> (file.getData());
    juce::MemoryInputStream in (file, false);

    // Checks no bounds itself: the four bytes at offset must already be known to lie in the file.
    const auto idAt = [&] (juce::int64 offset, const char* id) { return std::memcmp (bytes + offset, id, 4) == 0; };

    // The size test comes first, and also covers the fixed header fields read below.
    if (fileSize < headerSize || ! idAt (0, "VST3"))
        return juce::Result::fail ("it is not a VST3 preset file (no \"VST3\" header)");

    in.setPosition (4);

    if (in.readInt() < 1)
        return juce::Result::fail ("its format version is not one VST3 hosts write");

    if (std::memcmp (bytes + 8, vst3ComponentClassId().toRawUTF8(), 32) != 0)
        return juce::Result::fail ("it is a preset of another plug-in (its class ID is not this one's)");

    in.setPosition (40);
    const auto listOffset = in.readInt64();

    // The 8 bytes are the list's ID and its count; they must be inside before idAt looks at them.
    if (! isInside (listOffset, 8, fileSize) || listOffset < headerSize || ! idAt (listOffset, "List"))
        return juce::Result::fail ("its chunk list is missing or lies outside the file");

    in.setPosition (listOffset + 4);
    const auto entries = in.readInt();

    // Checks the room for all entries at once, 20 bytes each, so the loop can read them without
    // further tests.
    if (entries < 0 || entries > mostListEntries || ! isInside (listOffset + 8, entries * listEntrySize, fileSize))
        return juce::Result::fail ("its chunk list is cut short or claims too many chunks");

    for (int entry = 0; entry < entries; ++entry)
    {
        const auto entryOffset = listOffset + 8 + entry * listEntrySize;
        in.setPosition (entryOffset + 4);
        const auto offset = in.readInt64();
        const auto size = in.readInt64();

        if (! idAt (entryOffset, "Comp"))
            continue;

        // The first "Comp" entry decides; later ones are not looked at. An empty chunk is refused
        // too.
        if (! isInside (offset, size, fileSize) || offset < headerSize || size == 0)
            return juce::Result::fail ("its plug-in state chunk lies outside the file");

        // Assigned only here, so the caller's block keeps its contents on every failure.
        componentState = juce::MemoryBlock (bytes + offset, static_cast<size_t> (size));
        return juce::Result::ok();
    }

    return juce::Result::fail ("it holds no plug-in state (no \"Comp\" chunk)");
}
