/*
 * Decodes an audio file into per-channel float buffers and refuses what cannot be rendered. The
 * constructor identifies the container, opens libsndfile or a codec's own decoder over the same
 * InputBytes, and both ways fill in the same rate, channel and format fields. read() serves frames
 * from the last decoded chunk and has decodeNext() refill it through decodeSome(), so the caller's
 * block size never reaches the decoder. Float chunks pass refuseUnrecordable() before their frames
 * are handed out.
 */
#include "files/AudioInput.h"

#include "terminal/Failures.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
    constexpr int lowestSampleRate = 8000, highestSampleRate = 768000;

    // The bit depth each of libsndfile's sample encodings decodes to; lossy codecs decode to float.
    std::optional<SampleFormat> decodedFormat (int subtype)
    {
        switch (subtype)
        {
            case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_DPCM_8:
                return SampleFormat { 8, false };

            case SF_FORMAT_PCM_16: case SF_FORMAT_DPCM_16: case SF_FORMAT_DWVW_12: case SF_FORMAT_DWVW_16:
            case SF_FORMAT_ULAW: case SF_FORMAT_ALAW: case SF_FORMAT_IMA_ADPCM: case SF_FORMAT_MS_ADPCM:
            case SF_FORMAT_GSM610: case SF_FORMAT_VOX_ADPCM: case SF_FORMAT_G721_32: case SF_FORMAT_G723_24:
            case SF_FORMAT_G723_40: case SF_FORMAT_NMS_ADPCM_16: case SF_FORMAT_NMS_ADPCM_24:
            case SF_FORMAT_NMS_ADPCM_32: case SF_FORMAT_ALAC_16:
                return SampleFormat { 16, false };

            case SF_FORMAT_PCM_24: case SF_FORMAT_DWVW_24: case SF_FORMAT_ALAC_20: case SF_FORMAT_ALAC_24:
                return SampleFormat { 24, false };

            case SF_FORMAT_PCM_32: case SF_FORMAT_ALAC_32:
                return SampleFormat { 32, false };

            case SF_FORMAT_FLOAT:
                return SampleFormat { 32, true };

            case SF_FORMAT_DOUBLE:
                return SampleFormat { 64, true };

            // No value makes openSoundFile() refuse the file, so an encoding missing from this
            // list is not rendered at a guessed depth.
            default:
                return std::nullopt;
        }
    }

    // Spreads count interleaved frames over the buffer's channels from startSample, each converted.
    template <typename Sample, typename Convert>
    void deinterleave (const Sample* frames, size_t numChannels, juce::AudioBuffer<float>& buffer, int startSample, int count,
                       Convert convert)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* destination = buffer.getWritePointer (static_cast<int> (channel), startSample);
            // Starts at the channel's own sample in the first frame; in stereo the second channel
            // then reads values 1, 3, 5 and so on.
            const auto* source = frames + channel;

            for (size_t i = 0; i < static_cast<size_t> (count); ++i)
                destination[i] = convert (source[i * numChannels]);
        }
    }

    juce::String cannotRead (const juce::File& file, const juce::String& why)
    {
        return "cannot read " + file.getFullPathName() + ": " + why;
    }

    // libsndfile's virtual I/O over the bytes past the ID3v2 tags.
    sf_count_t lengthOf (void* bytes) { return static_cast<InputBytes*> (bytes)->length(); }
    // The last argument of these callbacks is the InputBytes pointer given to sf_open_virtual(),
    // handed back by libsndfile.
    sf_count_t seekIn (sf_count_t offset, int whence, void* bytes) { return static_cast<InputBytes*> (bytes)->seek (offset, whence); }
    sf_count_t readFrom (void* buffer, sf_count_t size, void* bytes) { return static_cast<InputBytes*> (bytes)->read (buffer, static_cast<size_t> (size)); }
    sf_count_t tellIn (void* bytes) { return static_cast<InputBytes*> (bytes)->tell(); }
    // The file is opened for reading; this fills the write slot of the callback table and reports
    // that no bytes were written.
    sf_count_t refuseWrite (const void*, sf_count_t, void*) { return 0; }
}

// The file member is declared before descriptor, so it is already set when openRegularFile() uses
// it. The channel and rate checks come after the switch because both ways of opening fill in those
// fields.
AudioInput::AudioInput (const juce::File& inputFile)
    : file (inputFile),
      descriptor (openRegularFile (file, {}))
{
    const auto identified = identifyContainer (descriptor.get(), file);
    bytes = std::make_unique<InputBytes> (descriptor.get(), identified.audioStart);

    switch (identified.container)
    {
        case InputContainer::oggVorbis: case InputContainer::oggOpus: case InputContainer::mpeg:
            openCompressed (identified.container);
            break;

        case InputContainer::wav: case InputContainer::rf64: case InputContainer::w64:
        case InputContainer::aiff: case InputContainer::flac: case InputContainer::caf:
            openSoundFile();

            // libsndfile detects the type by itself, so its answer is compared with that of
            // identifyContainer(), and a file on which the two disagree is refused.
            if (! isMajorFormatOf (identified.container, info.format & SF_FORMAT_TYPEMASK))
                throw RenderFailure (cannotRead (file, "libsndfile takes it for another kind of file than its first bytes say"));

            break;
    }

    if (numChannels < 1 || numChannels > 2)
        throw RenderFailure (file.getFullPathName() + " has " + juce::String (numChannels)
                             + " channels; only mono and stereo files are supported");

    if (sampleRate < lowestSampleRate || sampleRate > highestSampleRate)
        throw RenderFailure (cannotRead (file, "its sample rate of " + juce::String (sampleRate)
                                               + " Hz is outside 8 kHz to 768 kHz"));
}

void AudioInput::openSoundFile()
{
    SF_VIRTUAL_IO io { lengthOf, seekIn, readFrom, refuseWrite, tellIn }; // copied by libsndfile
    // The table is copied, but the bytes pointer is kept and used for later reads. As bytes is
    // declared before sound, it is destroyed after the sound file is closed.
    sound.reset (sf_open_virtual (&io, SFM_READ, &info, bytes.get()));

    // With no handle to ask, sf_strerror (nullptr) gives the reason the last open failed.
    if (sound == nullptr)
        throw RenderFailure (cannotRead (file, "not an audio file this program reads (" + juce::String (sf_strerror (nullptr)) + ")"));

    const auto format = decodedFormat (info.format & SF_FORMAT_SUBMASK);

    if (! format)
        throw RenderFailure (cannotRead (file, "its sample encoding has no bit depth this program renders"));

    sampleFormat = *format;
    decodesIntegers = ! sampleFormat.isFloat;
    sampleRate = info.samplerate;
    numChannels = info.channels;
    claimedLength = info.frames;
}

// Leaves info zeroed and sound null, so code that runs for both kinds of file must check before it
// uses either. A DecodeError becomes a RenderFailure that names the file.
void AudioInput::openCompressed (InputContainer container)
{
    try
    {
        compressed = container == InputContainer::oggVorbis ? openVorbis (*bytes)
                   : container == InputContainer::oggOpus   ? openOpus (*bytes)
                                                            : openMpeg (*bytes);
    }
    catch (const DecodeError& error)
    {
        throw RenderFailure (cannotRead (file, error.what()));
    }

    sampleFormat = SampleFormat { 32, true };
    decodesIntegers = false;
    sampleRate = compressed->getSampleRate();
    numChannels = compressed->getNumChannels();
    claimedLength = compressed->getClaimedLength();
}

// Asked for 5000 frames at the start of a long file with full chunks, it copies 4096, decodes
// again and copies 904, leaving 3192 for the next call. Samples of the buffer past the returned
// count stay untouched.
int AudioInput::read (juce::AudioBuffer<float>& buffer, int numFrames)
{
    const auto channels = static_cast<size_t> (numChannels);
    int total = 0;

    while (total < numFrames)
    {
        // Both counters start at zero, so the first call decodes too. After the end they are zero
        // again, and later calls come through here and return 0.
        if (nextFrame == decodedFrames)
        {
            decodedFrames = decodeNext();
            nextFrame = 0;

            if (decodedFrames == 0)
                break;
        }

        const auto count = std::min (numFrames - total, decodedFrames - nextFrame);
        const auto first = static_cast<size_t> (nextFrame) * channels;

        // JUCE's readers scale by 1 / 0x7fffffff in float, which rounds to exactly 2^-31; scaled
        // here, in the one pass that spreads the channels.
        if (decodesIntegers)
            deinterleave (integers.data() + first, channels, buffer, total, count, [] (int sample)
                          { return static_cast<float> (sample) * (1.0f / static_cast<float> (0x7fffffff)); });
        else
            deinterleave (decoded.data() + first, channels, buffer, total, count, [] (float sample) { return sample; });

        total += count;
        nextFrame += count;
    }

    // Nothing at all on the first read means an empty file; once frames have been given, a return
    // of 0 is just the end.
    if (framesRead == 0 && total == 0)
        throw RenderFailure (cannotRead (file, "it holds no audio"));

    framesRead += total;
    return total;
}

// Asks whichever decoder is open for one chunk. framesDecoded does not yet include this request,
// so the messages give the number of frames decoded before the failure.
sf_count_t AudioInput::decodeSome()
{
    if (compressed != nullptr)
    {
        try
        {
            return compressed->decode (decoded.data(), framesPerDecode);
        }
        catch (const DecodeError& error)
        {
            throw RenderFailure (cannotRead (file, "it cannot be decoded after frame " + juce::String (framesDecoded)
                                                   + " (" + error.what() + ")"));
        }
    }

    const auto got = decodesIntegers ? sf_readf_int (sound.get(), integers.data(), framesPerDecode)
                                     : sf_readf_float (sound.get(), decoded.data(), framesPerDecode);

    // A short count can mean the end or a failure, and only sf_error() tells them apart. Frames
    // that came along with an error are dropped, since this throws before they are returned.
    if (sf_error (sound.get()) != SF_ERR_NO_ERROR)
        throw RenderFailure (cannotRead (file, "it cannot be decoded after frame " + juce::String (framesDecoded)
                                               + " (" + juce::String (sf_strerror (sound.get())) + ")"));

    return got;
}

int AudioInput::decodeNext()
{
    // Once the end has been seen, the decoder is not asked again.
    if (ended)
        return 0;

    // Room for a full chunk, 8192 values in stereo. The size stays the same from call to call, so
    // the vector is allocated once and then reused.
    const auto numValues = static_cast<size_t> (framesPerDecode * numChannels);

    if (decodesIntegers)
        integers.resize (numValues);
    else
        decoded.resize (numValues);

    const auto got = decodeSome();

    // A decoder may answer with less than asked before its end; only nothing at all is the end.
    if (got <= 0)
    {
        ended = true;
        return 0;
    }

    // Must run before framesDecoded grows, as it counts frame positions from the start of this
    // chunk. Integer samples skip it: they can be neither NaN nor infinite, and scale to within
    // full scale.
    if (! decodesIntegers)
        refuseUnrecordable (static_cast<size_t> (got) * static_cast<size_t> (numChannels));

    framesDecoded += got;
    return static_cast<int> (got);
}

// Fetches the original double for the error message, so that a finite 1e300 is reported as that
// number and not as infinite. Seeking moves the decoder away from where read() left it, which does
// no harm because the caller throws straight afterwards. If the seek or the read fails, the
// infinity is returned as it is.
double AudioInput::storedValue (juce::int64 frame, int channel, float decoded) const
{
    // libsndfile gives a double past a float's range as an infinity; the file says which it was.
    if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE || ! std::isinf (decoded))
        return decoded;

    std::vector<double> values (static_cast<size_t> (numChannels));

    if (sf_seek (sound.get(), frame, SEEK_SET) != frame || sf_readf_double (sound.get(), values.data(), 1) != 1)
        return decoded;

    // The channel counts from 1, as in the message, and the vector from 0.
    return values[static_cast<size_t> (channel - 1)];
}

void AudioInput::refuseUnrecordable (size_t numValues) const
{
    // 2^16, 96 dB over full scale: past any recording, and far enough below the float range that
    // the gains and filters of the chain cannot overflow.
    constexpr float largestSample = 65536.0f;

    for (size_t i = 0; i < numValues; ++i)
    {
        const auto sample = decoded[i];

        // Any comparison with a NaN is false, so a NaN goes on to the error below without a test
        // of its own. A sample of exactly 65536 passes.
        if (std::abs (sample) <= largestSample)
            continue;

        // Turns the position in the interleaved chunk into a frame and a channel: in stereo, with
        // 4096 frames decoded before, i = 5 is frame 4098, channel 2.
        const auto frame = framesDecoded + static_cast<juce::int64> (i / static_cast<size_t> (numChannels));
        const auto channel = static_cast<int> (i % static_cast<size_t> (numChannels)) + 1;
        const auto stored = storedValue (frame, channel, sample);
        const auto what = std::isnan (stored) ? juce::String ("NaN")
                        : std::isinf (stored) ? juce::String ("an infinite sample")
                                              : "a sample of " + juce::String (stored) + ", more than 96 dB over full scale,";

        throw RenderFailure ("cannot render " + file.getFullPathName() + ": it holds " + what + " at "
                             + juce::String (static_cast<double> (frame) / getSampleRate(), 6) + " s (frame "
                             + juce::String (frame) + "), channel " + juce::String (channel));
    }
}
