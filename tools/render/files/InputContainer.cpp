#include "files/InputContainer.h"

#include "terminal/Failures.h"
#include "files/OggPages.h"

#include <sndfile.h>
#include <unistd.h>

#include <array>
#include <cstring>

const char* const readableContainers = "WAV, RF64, W64, AIFF, AIFC, FLAC, CAF, Ogg Vorbis, Opus, MP3 and MP2";

namespace
{
    struct Head
    {
        std::array<unsigned char, 512> bytes {};
        size_t size = 0;

        bool has (size_t offset, const char* text) const
        {
            const auto length = std::strlen (text);
            return offset + length <= size && std::memcmp (bytes.data() + offset, text, length) == 0;
        }
    };

    Head readHead (int descriptor, off_t offset)
    {
        Head head;
        const auto got = ::pread (descriptor, head.bytes.data(), head.bytes.size(), offset);
        head.size = got > 0 ? static_cast<size_t> (got) : 0;
        return head;
    }

    // An ID3v2 tag may stand before MPEG audio or FLAC; libsndfile skips one before any container.
    // Its length, header and footer included, or 0.
    off_t id3TagLength (const Head& head)
    {
        if (! head.has (0, "ID3") || head.size < 10)
            return 0;

        off_t size = 0;

        for (size_t i = 6; i < 10; ++i)
            size = (size << 7) | (head.bytes[i] & 0x7f);

        const auto hasFooter = (head.bytes[5] & 0x10) != 0;
        return 10 + size + (hasFooter ? 10 : 0);
    }

    // The 11 sync bits, a defined MPEG version and layer II or III; layer I is refused by name.
    bool isMpegFrame (const Head& head, int& layer)
    {
        if (head.size < 4 || head.bytes[0] != 0xff || (head.bytes[1] & 0xe0) != 0xe0 || (head.bytes[1] & 0x18) == 0x08)
            return false;

        layer = 4 - ((head.bytes[1] >> 1) & 3);
        return layer <= 3;
    }

    // The codec of an Ogg stream is named by the first packet of its first page.
    juce::String oggCodecOf (const Head& head)
    {
        if (head.size < 27)
            return {};

        const size_t packet = 27 + head.bytes[26];

        if (head.has (packet, "\x01vorbis")) return "vorbis";
        if (head.has (packet, "OpusHead")) return "opus";
        if (head.has (packet, "\x7f" "FLAC")) return "Ogg FLAC";
        if (head.has (packet, "Speex   ")) return "Ogg Speex";
        return "Ogg of another codec";
    }

    // Containers libsndfile has and this program does not read, for a refusal by name.
    struct OtherContainer
    {
        size_t offset;
        const char* magic;
        const char* name;
    };

    constexpr OtherContainer otherContainers[]
    {
        { 8, "8SVX", "IFF 8SVX" }, { 8, "16SV", "IFF 16SV" }, { 0, "RIFX", "big-endian WAV (RIFX)" },
        { 0, ".snd", "Sun AU" }, { 0, "dns.", "Sun AU" }, { 0, "NIST_1A", "NIST SPHERE" },
        { 0, "Creative Voice File", "Creative VOC" }, { 0, "PVF1", "Portable Voice Format" },
        { 0, "Extended Instrument:", "FastTracker 2 XI" }, { 0, "2BIT", "Audio Visual Research" },
        { 0, " paf", "Ensoniq PARIS" }, { 0, "fap ", "Ensoniq PARIS" }, { 0, "MATLAB", "MATLAB" },
        { 0, "ALawSoundFile", "Psion WVE" }, { 0, "MPC2000", "Akai MPC 2000" },
    };

    juce::String refusal (const juce::File& file, const juce::String& why)
    {
        return "cannot read " + file.getFullPathName() + ": " + why + " (it reads " + readableContainers + ")";
    }

    int majorFormatOf (InputContainer container)
    {
        switch (container)
        {
            case InputContainer::wav:       return SF_FORMAT_WAV;
            case InputContainer::rf64:      return SF_FORMAT_RF64;
            case InputContainer::w64:       return SF_FORMAT_W64;
            case InputContainer::aiff:      return SF_FORMAT_AIFF;
            case InputContainer::flac:      return SF_FORMAT_FLAC;
            case InputContainer::caf:       return SF_FORMAT_CAF;
            case InputContainer::oggVorbis: return SF_FORMAT_OGG;
            case InputContainer::oggOpus:   return SF_FORMAT_OGG;
            case InputContainer::mpeg:      return SF_FORMAT_MPEG;
        }

        return 0;
    }
}

bool isMajorFormatOf (InputContainer container, int majorFormat)
{
    // A RIFF WAVE whose format chunk is WAVE_FORMAT_EXTENSIBLE (24-bit and multichannel files,
    // as most programs write them) is libsndfile's WAVEX.
    if (container == InputContainer::wav && majorFormat == SF_FORMAT_WAVEX)
        return true;

    return majorFormat == majorFormatOf (container);
}

InputContainer identifyContainer (int descriptor, const juce::File& file)
{
    const auto start = readHead (descriptor, 0);
    const auto tagLength = id3TagLength (start);
    const auto head = tagLength > 0 ? readHead (descriptor, tagLength) : start;

    if (head.has (0, "RIFF") && head.has (8, "WAVE")) return InputContainer::wav;
    if (head.has (0, "RF64") && head.has (8, "WAVE")) return InputContainer::rf64;
    if (head.has (0, "riff") && head.has (24, "wave")) return InputContainer::w64;
    if (head.has (0, "FORM") && (head.has (8, "AIFF") || head.has (8, "AIFC"))) return InputContainer::aiff;
    if (head.has (0, "fLaC")) return InputContainer::flac;
    if (head.has (0, "caff")) return InputContainer::caf;

    if (head.has (0, "OggS"))
    {
        const auto codec = oggCodecOf (head);

        if (codec == "vorbis") return InputContainer::oggVorbis;
        if (codec == "opus") return InputContainer::oggOpus;
        throw RenderFailure (refusal (file, codec + " files are not read by this program"));
    }

    for (const auto& other : otherContainers)
        if (head.has (other.offset, other.magic))
            throw RenderFailure (refusal (file, juce::String (other.name) + " files are not read by this program"));

    int layer = 0;

    if (isMpegFrame (head, layer))
    {
        if (layer == 1)
            throw RenderFailure (refusal (file, "MPEG layer I files are not read by this program"));

        return InputContainer::mpeg;
    }

    throw RenderFailure (refusal (file, "not an audio file this program reads"));
}

InputContainer checkBeforeDecoding (int descriptor, const juce::File& file)
{
    const auto container = identifyContainer (descriptor, file);

    if (container == InputContainer::oggVorbis || container == InputContainer::oggOpus)
        checkOggPages (descriptor, file);

    return container;
}
