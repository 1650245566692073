#include "decoders/CompressedAudio.h"

#include <mpg123.h>

#include <algorithm>

namespace
{
    ssize_t readBytes (void* source, void* buffer, size_t size)
    {
        return static_cast<InputBytes*> (source)->read (buffer, size);
    }

    off_t seekBytes (void* source, off_t offset, int whence)
    {
        return static_cast<InputBytes*> (source)->seek (offset, whence);
    }

    class MpegAudio final : public CompressedAudio
    {
    public:
        explicit MpegAudio (InputBytes& bytes)
        {
            int error = MPG123_OK;
            mpeg.reset (mpg123_new (nullptr, &error));

            if (mpeg == nullptr)
                throw DecodeError ("libmpg123 cannot start (" + std::string (mpg123_plain_strerror (error)) + ")");

            // Quiet: its notes on damaged frames would come between the program's own lines.
            // ID3v2 tags are skipped unread, so that one of any size costs no memory.
            mpg123_param (mpeg.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0.0);
            // Past the last frame, padding or junk is looked through to the end of the file (once,
            // so in linear time) rather than failing after 1 kB, as players end there too.
            mpg123_param (mpeg.get(), MPG123_RESYNC_LIMIT, -1, 0.0);
            acceptOnlyFloat();

            if (mpg123_replace_reader_handle (mpeg.get(), readBytes, seekBytes, nullptr) != MPG123_OK
                || mpg123_open_handle (mpeg.get(), &bytes) != MPG123_OK)
                throw DecodeError ("its MPEG audio does not decode");

            long rate = 0;
            int channels = 0, encoding = 0;

            if (mpg123_getformat (mpeg.get(), &rate, &channels, &encoding) != MPG123_OK)
                throw DecodeError ("its MPEG audio does not decode");

            sampleRate = static_cast<int> (rate);
            numChannels = channels;
            claimedLength = std::max<off_t> (mpg123_length (mpeg.get()), 0);
        }

        int decode (float* interleaved, int maxFrames) override
        {
            const auto frameBytes = sizeof (float) * static_cast<size_t> (numChannels);

            for (;;)
            {
                size_t done = 0;
                const auto result = mpg123_read (mpeg.get(), interleaved, static_cast<size_t> (maxFrames) * frameBytes, &done);

                if (result == MPG123_NEW_FORMAT)
                {
                    long rate = 0;
                    int channels = 0, encoding = 0;
                    mpg123_getformat (mpeg.get(), &rate, &channels, &encoding);

                    if (rate != sampleRate || channels != numChannels)
                        throw DecodeError ("its MPEG frames change the sample rate or the channels");
                }
                else if (result != MPG123_OK && result != MPG123_DONE)
                {
                    throw DecodeError ("its MPEG audio is damaged (" + std::string (mpg123_strerror (mpeg.get())) + ")");
                }

                if (done > 0 || result == MPG123_DONE)
                    return static_cast<int> (done / frameBytes);
            }
        }

    private:
        // 32-bit float at every rate, mono or stereo as the stream is.
        void acceptOnlyFloat()
        {
            const long* rates = nullptr;
            size_t count = 0;
            mpg123_rates (&rates, &count);
            mpg123_format_none (mpeg.get());

            for (size_t i = 0; i < count; ++i)
                mpg123_format (mpeg.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        }

        struct Closer
        {
            void operator() (mpg123_handle* handle) const { mpg123_delete (handle); }
        };

        std::unique_ptr<mpg123_handle, Closer> mpeg;
    };
}

std::unique_ptr<CompressedAudio> openMpeg (InputBytes& bytes)
{
    return std::make_unique<MpegAudio> (bytes);
}
