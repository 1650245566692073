#include "decoders/CompressedAudio.h"

#include <mpg123.h>

#include <algorithm>
#include <vector>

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
            // Damaged bytes between frames, and padding or junk past the last, are looked through
            // to the next frame or the end of the file (once, so in linear time) rather than
            // failing after 1 kB, as players go on and end there too.
            mpg123_param (mpeg.get(), MPG123_RESYNC_LIMIT, -1, 0.0);
            acceptOnlyFloat();

            if (mpg123_replace_reader_handle (mpeg.get(), readBytes, seekBytes, nullptr) != MPG123_OK
                || mpg123_open_handle (mpeg.get(), &bytes) != MPG123_OK)
                throw DecodeError ("its MPEG audio does not decode");

            long rate = 0;
            int channels = 0, encoding = 0;

            if (mpg123_getformat (mpeg.get(), &rate, &channels, &encoding) != MPG123_OK)
                throw DecodeError ("its MPEG audio does not decode");

            sampleRate = frameRate = rate;
            numChannels = frameChannels = channels;
            claimedLength = std::max<off_t> (mpg123_length (mpeg.get()), 0);
        }

        int decode (float* interleaved, int maxFrames) override
        {
            const auto channels = static_cast<size_t> (numChannels);
            size_t written = 0;

            while (written < static_cast<size_t> (maxFrames) * channels)
            {
                if (pendingAt == pending.size() && ! decodeFrame())
                    break;

                const auto count = std::min (pending.size() - pendingAt, static_cast<size_t> (maxFrames) * channels - written);
                std::copy_n (pending.data() + pendingAt, count, interleaved + written);
                pendingAt += count;
                written += count;
            }

            return static_cast<int> (written / channels);
        }

        std::string getLeftOut() const override
        {
            return framesLeftOut == 0 ? std::string()
                                      : std::to_string (framesLeftOut) + (framesLeftOut == 1 ? " MPEG frame" : " MPEG frames")
                                            + " of another sample rate or channel count than the rest "
                                            + (framesLeftOut == 1 ? "was" : "were") + " left out";
        }

    private:
        // A frame whose header, found in damaged bytes, gives another rate or channel count is
        // left out; so many in a row are a stream that changes.
        static constexpr int mostForeignFramesInARow = 16;

        // The next frame of the stream's format into pending; false at the end.
        bool decodeFrame()
        {
            for (;;)
            {
                off_t number = 0;
                unsigned char* audio = nullptr;
                size_t bytes = 0;
                const auto result = mpg123_decode_frame (mpeg.get(), &number, &audio, &bytes);

                if (result == MPG123_NEW_FORMAT)
                {
                    int encoding = 0;
                    mpg123_getformat (mpeg.get(), &frameRate, &frameChannels, &encoding);
                    continue;
                }

                if (result == MPG123_DONE)
                    return false;

                if (result != MPG123_OK)
                    throw DecodeError ("its MPEG audio is damaged (" + std::string (mpg123_strerror (mpeg.get())) + ")");

                if (frameRate == sampleRate && frameChannels == numChannels)
                {
                    foreignInARow = 0;
                    const auto* samples = reinterpret_cast<const float*> (audio);
                    pending.assign (samples, samples + bytes / sizeof (float));
                    pendingAt = 0;
                    return true;
                }

                ++framesLeftOut;

                if (++foreignInARow == mostForeignFramesInARow)
                    throw DecodeError ("its MPEG frames change the sample rate or the channels");
            }
        }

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
        long frameRate = 0;
        int frameChannels = 0;
        std::vector<float> pending; // the last frame decoded, from pendingAt on still to give
        size_t pendingAt = 0;
        std::int64_t framesLeftOut = 0;
        int foreignInARow = 0;
    };
}

std::unique_ptr<CompressedAudio> openMpeg (InputBytes& bytes)
{
    return std::make_unique<MpegAudio> (bytes);
}
