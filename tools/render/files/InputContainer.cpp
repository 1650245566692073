#include "files/InputContainer.h"

#include "files/MpegFrames.h"

#include "terminal/Failures.h"

#include <sndfile.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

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

    // An ID3v2 tag, which taggers put before MPEG audio and FLAC and sometimes before anything:
    // its length, header and footer included, or 0 when the head is none. The size is syncsafe,
    // seven bits a byte; only version 4 has a footer.
    off_t id3TagLength (const Head& head)
    {
        if (! head.has (0, "ID3") || head.size < 10 || head.bytes[3] == 0xff || head.bytes[4] == 0xff)
            return 0;

        off_t size = 0;

        for (size_t i = 6; i < 10; ++i)
        {
            if (head.bytes[i] >= 0x80)
                return 0;

            size = (size << 7) | head.bytes[i];
        }

        const auto hasFooter = head.bytes[3] == 4 && (head.bytes[5] & 0x10) != 0;
        return 10 + size + (hasFooter ? 10 : 0);
    }

    // The format tag of a RIFF WAVE's format chunk, if it is among the first bytes.
    int waveFormatTag (const Head& head)
    {
        for (size_t chunk = 12; chunk + 10 <= head.size;)
        {
            const auto size = static_cast<size_t> (head.bytes[chunk + 4] | head.bytes[chunk + 5] << 8 | head.bytes[chunk + 6] << 16)
                            | static_cast<size_t> (head.bytes[chunk + 7]) << 24;

            if (head.has (chunk, "fmt "))
                return head.bytes[chunk + 8] | head.bytes[chunk + 9] << 8;

            chunk += 8 + size + (size & 1);
        }

        return 0;
    }

    // What players look through before the audio: zeros, text, an APEv2 tag, a tag they cannot read.
    constexpr size_t mostBytesBeforeAudio = 1 << 20;

    struct BytesAhead
    {
        std::vector<unsigned char> bytes;
        bool endsFile;
    };

    BytesAhead readAhead (int descriptor, off_t offset)
    {
        std::vector<unsigned char> bytes (mostBytesBeforeAudio);
        const auto got = ::pread (descriptor, bytes.data(), bytes.size(), offset);
        bytes.resize (got > 0 ? static_cast<size_t> (got) : 0);
        const auto endsFile = bytes.size() < mostBytesBeforeAudio;
        return { std::move (bytes), endsFile };
    }

    // Where the first page that begins an Ogg stream is.
    std::optional<size_t> findOggStream (const std::vector<unsigned char>& bytes)
    {
        constexpr unsigned char beginsStream = 0x02;

        for (size_t offset = 0; offset + 27 <= bytes.size(); ++offset)
            if (std::memcmp (bytes.data() + offset, "OggS\0", 5) == 0 && (bytes[offset + 5] & beginsStream) != 0)
                return offset;

        return std::nullopt;
    }

    // The codec of an Ogg file is named by the first packet of one of the streams that begin it,
    // each on a page of its own; a Skeleton stream, an index of the others, is passed over.
    juce::String oggCodecOf (int descriptor, off_t offset)
    {
        constexpr unsigned char beginsStream = 0x02;

        for (;;)
        {
            const auto page = readHead (descriptor, offset);

            if (page.size < 27 || ! page.has (0, "OggS") || (page.bytes[5] & beginsStream) == 0)
                return "Ogg of another codec";

            const size_t segments = page.bytes[26];
            const auto packet = 27 + segments;

            if (page.has (packet, "\x01vorbis")) return "vorbis";
            if (page.has (packet, "OpusHead")) return "opus";
            if (page.has (packet, "\x7f" "FLAC")) return "Ogg FLAC";
            if (page.has (packet, "Speex   ")) return "Ogg Speex";
            if (! page.has (packet, "fishead") || packet > page.size)
                return "Ogg of another codec";

            off_t length = static_cast<off_t> (packet);

            for (size_t i = 0; i < segments; ++i)
                length += page.bytes[27 + i];

            offset += length;
        }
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

    IdentifiedInput mpegAudio (const MpegFrames& frames, off_t start, const juce::File& file)
    {
        if (frames.layer == 1)
            throw RenderFailure (refusal (file, "MPEG layer I files are not read by this program"));

        return { InputContainer::mpeg, start + static_cast<off_t> (frames.offset) };
    }

    // The lossy containers are decoded by the reference decoders of their codecs, never by libsndfile.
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
            case InputContainer::oggVorbis:
            case InputContainer::oggOpus:
            case InputContainer::mpeg:      return 0;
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

IdentifiedInput identifyContainer (int descriptor, const juce::File& file)
{
    off_t start = 0;

    for (off_t tag; (tag = id3TagLength (readHead (descriptor, start))) > 0;)
        start += tag;

    const auto head = readHead (descriptor, start);
    const auto found = [start] (InputContainer container) { return IdentifiedInput { container, start }; };

    // MP3 in a WAV file (format 0x55), as some programs write it: its frames are the audio.
    if (head.has (0, "RIFF") && head.has (8, "WAVE") && waveFormatTag (head) == 0x55)
    {
        const auto ahead = readAhead (descriptor, start);

        if (const auto frames = findMpegFrames (ahead.bytes, 0, ahead.endsFile))
            return mpegAudio (*frames, start, file);

        throw RenderFailure (refusal (file, "a WAV file of MPEG audio in which no MPEG frames are found"));
    }

    if (head.has (0, "RIFF") && head.has (8, "WAVE")) return found (InputContainer::wav);
    if (head.has (0, "RF64") && head.has (8, "WAVE")) return found (InputContainer::rf64);
    if (head.has (0, "riff") && head.has (24, "wave")) return found (InputContainer::w64);
    if (head.has (0, "FORM") && (head.has (8, "AIFF") || head.has (8, "AIFC"))) return found (InputContainer::aiff);
    if (head.has (0, "fLaC")) return found (InputContainer::flac);
    if (head.has (0, "caff")) return found (InputContainer::caf);

    for (const auto& other : otherContainers)
        if (head.has (other.offset, other.magic))
            throw RenderFailure (refusal (file, juce::String (other.name) + " files are not read by this program"));

    // Ogg or MPEG audio, after whatever players look through before it.
    const auto ahead = readAhead (descriptor, start);
    const auto ogg = findOggStream (ahead.bytes);
    const auto mpeg = findMpegFrames (ahead.bytes, 0, ahead.endsFile);

    if (ogg && (! mpeg || *ogg < mpeg->offset))
    {
        const auto at = start + static_cast<off_t> (*ogg);
        const auto codec = oggCodecOf (descriptor, at);

        if (codec == "vorbis") return { InputContainer::oggVorbis, at };
        if (codec == "opus") return { InputContainer::oggOpus, at };
        throw RenderFailure (refusal (file, codec + " files are not read by this program"));
    }

    if (mpeg)
        return mpegAudio (*mpeg, start, file);

    throw RenderFailure (refusal (file, "not an audio file this program reads"));
}
