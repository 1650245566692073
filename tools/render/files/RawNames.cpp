/*
 * Bytes become text by copying each well-formed UTF-8 sequence and turning each remaining byte
 * into one escape character; the way back swaps escapes for their bytes and encodes the rest as
 * UTF-8. utf8SequenceLength decides which is which. It rejects encoded surrogates, so valid input
 * cannot produce an escape character and the two directions stay exact inverses.
 */
#include "files/RawNames.h"

#include <filesystem>

namespace
{
    // Covers bytes 0x80 to 0xff; lower ones are ASCII and need no escape.
    constexpr juce::juce_wchar firstEscape = 0xdc80, lastEscape = 0xdcff;
}

size_t utf8SequenceLength (std::string_view bytes, size_t at)
{
    // Past the end this gives 0, which is in no continuation range, so a sequence cut short is
    // rejected. at itself must lie inside bytes, or the lead reads as 0 and the answer is 1.
    const auto byte = [&] (size_t i) { return at + i < bytes.size() ? static_cast<unsigned char> (bytes[at + i]) : 0u; };
    const auto follows = [&] (size_t i, unsigned lowest, unsigned highest) { return byte (i) >= lowest && byte (i) <= highest; };
    const auto lead = byte (0);

    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return follows (1, 0x80, 0xbf) ? 2 : 0;
    // The narrower second-byte ranges shut out overlong forms (after e0 and f0), surrogates (after
    // ed) and values past U+10FFFF (after f4).
    if (lead == 0xe0) return follows (1, 0xa0, 0xbf) && follows (2, 0x80, 0xbf) ? 3 : 0;
    if (lead == 0xed) return follows (1, 0x80, 0x9f) && follows (2, 0x80, 0xbf) ? 3 : 0;
    if (lead >= 0xe1 && lead <= 0xef) return follows (1, 0x80, 0xbf) && follows (2, 0x80, 0xbf) ? 3 : 0;
    if (lead == 0xf0) return follows (1, 0x90, 0xbf) && follows (2, 0x80, 0xbf) && follows (3, 0x80, 0xbf) ? 4 : 0;
    if (lead >= 0xf1 && lead <= 0xf3) return follows (1, 0x80, 0xbf) && follows (2, 0x80, 0xbf) && follows (3, 0x80, 0xbf) ? 4 : 0;
    if (lead == 0xf4) return follows (1, 0x80, 0x8f) && follows (2, 0x80, 0xbf) && follows (3, 0x80, 0xbf) ? 4 : 0;
    return 0;
}

juce::String textFromRawBytes (const std::string& bytes)
{
    juce::String text;
    // An escape takes three bytes in UTF-8, the most one input byte can grow to.
    text.preallocateBytes (bytes.size() * 3);

    for (size_t at = 0; at < bytes.size();)
    {
        if (const auto length = utf8SequenceLength (bytes, at); length > 0)
        {
            text += juce::String::fromUTF8 (bytes.data() + at, static_cast<int> (length));
            at += length;
        }
        else
        {
            // Byte 0xff becomes 0xdc80 + 0x7f = 0xdcff.
            text += juce::String::charToString (firstEscape + (static_cast<unsigned char> (bytes[at++]) - 0x80));
        }
    }

    return text;
}

std::string rawBytesOf (const juce::String& text)
{
    std::string bytes;

    for (auto character = text.getCharPointer(); ! character.isEmpty();)
    {
        const auto c = character.getAndAdvance();

        if (c >= firstEscape && c <= lastEscape)
            bytes += static_cast<char> (c - firstEscape + 0x80);
        else
            bytes += juce::String::charToString (c).toStdString();
    }

    return bytes;
}

juce::File fileFromRawPath (const std::string& path)
{
    if (! path.empty() && path.front() == '/')
        return juce::File (textFromRawBytes (path));

    // The current folder's own name may hold such bytes too, so it is converted the same way.
    return juce::File (textFromRawBytes (std::filesystem::current_path().native())).getChildFile (textFromRawBytes (path));
}
