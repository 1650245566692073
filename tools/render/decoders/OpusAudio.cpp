/*
 * Decodes Ogg Opus through libopusfile, which reads the InputBytes by way of the three callbacks
 * below. The constructor first shortens a long comment header, then opens the stream and takes its
 * format, and decode() hands out interleaved floats until the library returns 0. The chain is
 * walked link by link only after a failed open, to give a clearer reason.
 */
#include "decoders/CompressedAudio.h"
#include "decoders/OggComments.h"
#include "decoders/OggLinks.h"

#include <opus/opusfile.h>

#include <algorithm>
#include <cstdio>

namespace
{
    int readBytes (void* source, unsigned char* buffer, int size)
    {
        return static_cast<int> (static_cast<InputBytes*> (source)->read (buffer, static_cast<size_t> (size)));
    }

    // libopusfile wants 0 for success, not the new position that InputBytes gives.
    int seekBytes (void* source, opus_int64 offset, int whence)
    {
        return static_cast<InputBytes*> (source)->seek (static_cast<off_t> (offset), whence) < 0 ? -1 : 0;
    }

    opus_int64 tellBytes (void* source)
    {
        return static_cast<opus_int64> (static_cast<InputBytes*> (source)->tell());
    }

    // A chain with a stream of another codec fails to open; only then is the whole file read to say so.
    void refuseOtherCodecs (InputBytes& bytes)
    {
        forEachOggLink (bytes, "OpusHead", 0, [] (const OggLink& link)
        {
            if (! link.otherCodec.empty())
                throw DecodeError (otherCodecInChain (link, "Opus"));
        });
    }

    // libopusfile always decodes at 48 kHz, whatever rate the encoder was given.
    constexpr int opusRate = 48000;

    class OpusAudio final : public CompressedAudio
    {
    public:
        explicit OpusAudio (InputBytes& bytes)
        {
            using namespace std::string_literals;
            // The s suffix keeps the zero bytes; a plain literal would end at the first of them
            // and leave no valid header.
            skipLongComment (bytes, "OpusTags", "OpusTags\0\0\0\0\0\0\0\0"s);
            // There is no close callback, since the bytes belong to the caller and outlive the
            // decoder.
            const OpusFileCallbacks callbacks { readBytes, seekBytes, tellBytes, nullptr };
            int error = 0;
            opus.reset (op_open_callbacks (&bytes, &callbacks, nullptr, 0, &error));

            // This throws if a link holds another codec. If it returns, libopusfile's own error
            // picks the reason below.
            if (opus == nullptr)
                refuseOtherCodecs (bytes);

            if (opus == nullptr)
                throw DecodeError (error == OP_EBADTIMESTAMP ? "its Ogg granule positions do not fit its audio"
                                   : error == OP_ENOTFORMAT || error == OP_EBADHEADER || error == OP_EVERSION || error == OP_EIMPL
                                       ? "its Opus headers do not decode"
                                       : "libopusfile cannot follow its Ogg streams (one is damaged or cut short)");

            sampleRate = opusRate;
            // For the channels, -1 means the current link, here the first; for the total below it
            // means the whole chain. A negative total is an error code and becomes 0, for unknown.
            numChannels = op_channel_count (opus.get(), -1);
            claimedLength = std::max<ogg_int64_t> (op_pcm_total (opus.get(), -1), 0);
        }

        int decode (float* interleaved, int maxFrames) override
        {
            for (;;)
            {
                int link = 0;
                // The size passed is in floats over all channels, but the result is in frames:
                // asking for 1024 stereo frames passes 2048, and a 20 ms packet gives back 960.
                const auto got = op_read_float (opus.get(), interleaved, maxFrames * numChannels, &link);

                // A hole is a page lost or damaged: players go on after it, as libopusfile does.
                if (got == OP_HOLE)
                    continue;

                if (got < 0)
                    throw DecodeError ("its Opus data is damaged");

                // The samples are already in the buffer here, but the size passed bounds them
                // whatever the link's channel count. At the end got is 0 and no link is looked up.
                if (got > 0 && op_channel_count (opus.get(), link) != numChannels)
                    throw DecodeError ("a chained stream changes the channels");

                return got;
            }
        }

    private:
        struct Closer
        {
            void operator() (OggOpusFile* file) const { op_free (file); }
        };

        std::unique_ptr<OggOpusFile, Closer> opus;
    };
}

std::unique_ptr<CompressedAudio> openOpus (InputBytes& bytes)
{
    return std::make_unique<OpusAudio> (bytes);
}
