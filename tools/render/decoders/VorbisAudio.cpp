/*
 * Decodes Ogg Vorbis through libvorbisfile, with an InputBytes behind its callbacks. The
 * constructor first counts the chained streams, then shortens a long comment header, and only then
 * opens the file, as opening is what makes the library unpack the headers. The first stream's rate
 * and channels then hold for the whole file, and decode() interleaves the separate channels that
 * the library returns.
 */
#include "decoders/CompressedAudio.h"
#include "decoders/OggComments.h"
#include "decoders/OggLinks.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <limits>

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

    // About 40 MB of unpacked headers at the most (see OggLinks.h), within the render's 64 MB; an
    // album, or a day of a radio stream's songs, is fewer.
    constexpr long mostChainedStreams = 500;

    class VorbisAudio final : public CompressedAudio
    {
    public:
        explicit VorbisAudio (InputBytes& bytes)
        {
            if (const auto streams = countOggStreams (bytes, "\x01vorbis"); streams > mostChainedStreams)
                throw DecodeError ("it chains " + std::to_string (streams) + " Vorbis streams; at most "
                                   + std::to_string (mostChainedStreams) + " are read");

            using namespace std::string_literals;
            // After the magic come a vendor length and a comment count, 4 zero bytes each, then
            // the framing bit that Vorbis requires at the end of the header. The s suffix keeps
            // the zeros in the string.
            skipLongComment (bytes, "\x03vorbis", "\x03vorbis\0\0\0\0\0\0\0\0\x01"s);
            // The order is read, seek, close, tell, unlike libopusfile's. With no close callback,
            // ov_clear leaves the bytes to their owner.
            const ov_callbacks callbacks { readBytes, seekBytes, nullptr, tellBytes };

            // If the constructor throws, the destructor does not run. Nothing leaks, because a
            // failed open has already cleared the struct.
            const auto error = ov_open_callbacks (&bytes, &vorbis, nullptr, 0, callbacks);

            if (error != 0)
                throw DecodeError (error == OV_ENOTVORBIS || error == OV_EBADHEADER || error == OV_EVERSION
                                       ? "its Vorbis headers do not decode"
                                       : "libvorbisfile cannot follow its Ogg streams (one is damaged or cut short)");

            const auto* info = ov_info (&vorbis, -1);
            // A 32-bit field: one past the range of int stays past the renderer's range.
            sampleRate = static_cast<int> (std::min<long> (info->rate, std::numeric_limits<int>::max()));
            numChannels = info->channels;
            // A negative total is an error code and becomes 0, for unknown.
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
