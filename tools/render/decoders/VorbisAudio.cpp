#include "decoders/CompressedAudio.h"
#include "decoders/OggComments.h"
#include "decoders/OggLinks.h"
#include "decoders/VorbisSetup.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace
{
    // Follows fread: the result counts items, not bytes, and a read error gives 0, as there is no
    // negative result. The max keeps an item size of 0 from dividing by zero.
    size_t readBytes (void* buffer, size_t size, size_t count, void* source)
    {
        const auto got = static_cast<InputBytes*> (source)->read (buffer, size * count);
        return got > 0 ? static_cast<size_t> (got) / std::max<size_t> (size, 1) : 0;
    }

    // InputBytes returns the new position, but libvorbisfile expects fseek's 0 for success.
    int seekBytes (void* source, ogg_int64_t offset, int whence)
    {
        return static_cast<InputBytes*> (source)->seek (static_cast<off_t> (offset), whence) < 0 ? -1 : 0;
    }

    long tellBytes (void* source)
    {
        return static_cast<long> (static_cast<InputBytes*> (source)->tell());
    }

    // libvorbisfile keeps every chained stream's headers unpacked while it decodes (about 110 kB a
    // stream at libvorbis's default quality: 500 take 55 MB), and the codebooks of the stream it
    // decodes as tables besides (see VorbisSetup.h). libvorbis's own encoder writes at most 44
    // codebooks of at most 6561 entries, under 0.2 MB of tables at any quality, rate and channel
    // count; an album, or a day of a radio stream's songs, is fewer than 500 streams.
    constexpr long mostChainedStreams = 500;
    constexpr std::int64_t mostStreamTableBytes = 2 << 20, mostChainTableBytes = 64 << 20;

    std::string megabytes (std::int64_t bytes)
    {
        return std::to_string ((bytes + (1 << 20) - 1) >> 20) + " MB";
    }

    // Before libvorbis sees a header: a chain that it could not follow, or whose headers would
    // unpack to more than the render's memory.
    void refuseUnreadableChain (InputBytes& bytes)
    {
        long streams = 0;
        std::int64_t chainBytes = 0;

        forEachOggLink (bytes, "\x01vorbis", mostStreamTableBytes, [&] (const OggLink& link)
        {
            if (! link.otherCodec.empty())
                throw DecodeError (otherCodecInChain (link, "Vorbis"));

            if (++streams > mostChainedStreams)
                return;

            const auto tables = std::max (vorbisTableBytes (link.thirdPacket), link.thirdPacketSize);

            if (tables > mostStreamTableBytes)
                throw DecodeError ("the setup header of its Vorbis stream " + std::to_string (link.number) + " unpacks to "
                                   + megabytes (tables) + " of codebooks; at most " + megabytes (mostStreamTableBytes) + " are read");

            if ((chainBytes += tables) > mostChainTableBytes)
                throw DecodeError ("the setup headers of its chained Vorbis streams unpack to over " + megabytes (mostChainTableBytes)
                                   + " of codebooks (by stream " + std::to_string (link.number) + "); at most "
                                   + megabytes (mostChainTableBytes) + " are read");
        });

        if (streams > mostChainedStreams)
            throw DecodeError ("it chains " + std::to_string (streams) + " Vorbis streams; at most "
                               + std::to_string (mostChainedStreams) + " are read");
    }

    class VorbisAudio final : public CompressedAudio
    {
    public:
        explicit VorbisAudio (InputBytes& bytes)
        {
            refuseUnreadableChain (bytes);
            using namespace std::string_literals;
            skipLongComment (bytes, "\x03vorbis", "\x03vorbis\0\0\0\0\0\0\0\0\x01"s);
            const ov_callbacks callbacks { readBytes, seekBytes, nullptr, tellBytes };

            const auto error = ov_open_callbacks (&bytes, &vorbis, nullptr, 0, callbacks);

            if (error != 0)
                throw DecodeError (error == OV_ENOTVORBIS || error == OV_EBADHEADER || error == OV_EVERSION
                                       ? "its Vorbis headers do not decode"
                                       : "libvorbisfile cannot follow its Ogg streams (one is damaged or cut short)");

            const auto* info = ov_info (&vorbis, -1);
            sampleRate = info->rate; // a 32-bit field, past the range of int
            numChannels = info->channels;
            claimedLength = std::max<ogg_int64_t> (ov_pcm_total (&vorbis, -1), 0);
        }

        ~VorbisAudio() override { ov_clear (&vorbis); }

        int decode (float* interleaved, int maxFrames) override
        {
            for (;;)
            {
                float** channels = nullptr;
                int link = 0;
                // The samples stay in libvorbisfile's own buffers, one per channel, and are valid
                // only until the next call, so they are copied out below.
                const auto got = ov_read_float (&vorbis, &channels, maxFrames, &link);

                // A hole is a page lost or damaged: players go on after it, as libvorbisfile does.
                if (got == OV_HOLE)
                    continue;

                if (got < 0)
                    throw DecodeError ("its Vorbis data is damaged");

                if (got == 0)
                    return 0;

                // The link says which chained stream these samples came from; its format is
                // compared before the copy, which relies on numChannels buffers being there.
                const auto* info = ov_info (&vorbis, link);

                if (info->channels != numChannels || info->rate != sampleRate)
                    throw DecodeError ("a chained stream changes the sample rate or the channels");

                // In stereo, frame 5 of channel 1 goes to index 5 * 2 + 1 = 11.
                for (int channel = 0; channel < numChannels; ++channel)
                    for (long i = 0; i < got; ++i)
                        interleaved[i * numChannels + channel] = channels[channel][i];

                return static_cast<int> (got);
            }
        }

    private:
        OggVorbis_File vorbis {};
    };
}

std::unique_ptr<CompressedAudio> openVorbis (InputBytes& bytes)
{
    return std::make_unique<VorbisAudio> (bytes);
}
