/*
 * Looks for a chain of MPEG audio headers that hold together. findMpegFrames tries one offset
 * after another, and headerAt turns the bytes there into a version, layer, rate and frame length,
 * or nothing. That length says where the next header must be, so a chain is followed by jumps, and
 * one mismatch sends the search on to the next offset.
 */
#include "files/MpegFrames.h"

namespace
{
    struct FrameHeader
    {
        int version, layer, rate; // version 0 for MPEG-1, 1 for MPEG-2, 2 for MPEG-2.5
        size_t length;

        bool agreesWith (const FrameHeader& other) const
        {
            // The length is left out: it varies with padding and, in variable-bitrate streams,
            // with the bitrate.
            return version == other.version && layer == other.layer && rate == other.rate;
        }
    };

    // The header at the bytes, or none where they are not one (free-format frames included: their
    // length is not in the header).
    std::optional<FrameHeader> headerAt (const unsigned char* bytes)
    {
        constexpr int kilobitsPerSecond[2][3][14]
        {
            { { 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
              { 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
              { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
            { { 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
              { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
              { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
        };
        constexpr int rates[3][3] { { 44100, 48000, 32000 }, { 22050, 24000, 16000 }, { 11025, 12000, 8000 } };

        const int versionBits = (bytes[1] >> 3) & 3, layerBits = (bytes[1] >> 1) & 3;
        const int bitrateIndex = bytes[2] >> 4, rateIndex = (bytes[2] >> 2) & 3, padding = (bytes[2] >> 1) & 1;

        // These tests also keep the table lookups below in range.
        if (bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0 || versionBits == 1 || layerBits == 0 || bitrateIndex == 0
            || bitrateIndex == 15 || rateIndex == 3)
            return std::nullopt;

        const int version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2, layer = 4 - layerBits;
        const int rate = rates[version][rateIndex];
        const long bitrate = 1000L * kilobitsPerSecond[version == 0 ? 0 : 1][layer - 1][bitrateIndex - 1];
        // Division truncates before padding is added: ff fb 90 is MPEG-1 layer 3, 128 kbit/s,
        // 44100 Hz, so 144 * 128000 / 44100 gives 417 bytes. Layer 1 pads in 4-byte slots, hence
        // its multiplication last.
        const long length = layer == 1 ? (12 * bitrate / rate + padding) * 4
                                       : (layer == 3 && version != 0 ? 72 : 144) * bitrate / rate + padding;
        return FrameHeader { version, layer, rate, static_cast<size_t> (length) };
    }
}

std::optional<MpegFrames> findMpegFrames (const std::vector<unsigned char>& bytes, size_t from, bool endsFile)
{
    constexpr int framesInARow = 3;

    for (auto offset = from; offset + 4 <= bytes.size(); ++offset)
    {
        const auto first = headerAt (bytes.data() + offset);
        auto next = offset;

        for (int found = 0; first; ++found)
        {
            // Tested before the bounds, so the third frame may run past the bytes.
            if (found == framesInARow)
                return MpegFrames { offset, first->layer };

            // Fewer frames are a whole file only where they are all of it.
            if (next + 4 > bytes.size())
            {
                if (endsFile && offset == from)
                    return MpegFrames { offset, first->layer };

                break;
            }

            // The first pass reads the header at offset again, which counts as the first of the
            // three.
            const auto header = headerAt (bytes.data() + next);

            if (! header || ! header->agreesWith (*first))
                break;

            next += header->length;
        }
    }

    return std::nullopt;
}
