#include "files/AudioOutput.h"

#include "terminal/Failures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The steps on either side of zero at this depth, 2^(bits - 1): a float, as depths go to 24 bits.
    float stepsOf (int bits) { return static_cast<float> (1 << (bits - 1)); }

    // The nearest step of the bit depth, halves away from zero (std::round). (JUCE's own float
    // writing truncated toward minus infinity.) Limited first, which changes nothing as the limits
    // are whole steps, so that the steps fit an int; a NaN gives 0. In float and without branches,
    // so that the compiler converts several samples at once: a float times a power of two is exact,
    // and so is the fraction.
    int stepOf (float sample, float steps)
    {
        auto scaled = sample * steps;
        scaled = scaled == scaled ? scaled : 0.0f;
        scaled = scaled < -steps ? -steps : scaled;
        scaled = scaled > steps - 1.0f ? steps - 1.0f : scaled;
        const auto truncated = static_cast<int> (scaled);
        const auto fraction = scaled - static_cast<float> (truncated);
        return truncated + static_cast<int> (fraction >= 0.5f) - static_cast<int> (fraction <= -0.5f);
    }

    // Left-justified in 32 bits, as libsndfile takes integers.
    int toStep (float sample, float steps, int shift)
    {
        return static_cast<int> (static_cast<juce::uint32> (stepOf (sample, steps)) << shift);
    }

    // As AudioInput scales integers, the left-justified step over 2^31: exactly the step over steps.
    float asDecoded (float sample, float steps)
    {
        return static_cast<float> (stepOf (sample, steps)) * (1.0f / steps);
    }

    // Interleaves the channels' samples, each converted.
    template <typename Sample, typename Convert>
    void interleave (const juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples,
                     std::vector<Sample>& into, Convert convert)
    {
        const auto channels = static_cast<size_t> (numChannels);
        into.resize (static_cast<size_t> (numSamples) * channels);

        for (size_t channel = 0; channel < channels; ++channel)
        {
            const auto* source = buffer.getReadPointer (static_cast<int> (channel), startSample);

            for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
                into[i * channels + channel] = convert (source[i]);
        }
    }

    juce::String cannotWrite (const juce::String& why)
    {
        return "cannot write the output: " + why;
    }

    bool readBigEndian (int descriptor, off_t offset, juce::uint32& value)
    {
        unsigned char bytes[4];

        if (::pread (descriptor, bytes, sizeof (bytes), offset) != static_cast<ssize_t> (sizeof (bytes)))
            return false;

        value = juce::ByteOrder::bigEndianInt (bytes);
        return true;
    }

    bool writeBigEndian (int descriptor, off_t offset, juce::uint32 value)
    {
        const auto bytes = juce::ByteOrder::swapIfLittleEndian (value);
        return ::pwrite (descriptor, &bytes, sizeof (bytes), offset) == static_cast<ssize_t> (sizeof (bytes));
    }

    // libsndfile's AIFF writer counts the pad byte after odd-sized sound data as one more frame,
    // in the COMM chunk and in the SSND chunk's size, so 8-bit mono of an odd length would decode
    // one frame longer. Both go back to what was written; a writer that counts right is left alone.
    bool uncountAiffPadByte (int descriptor, juce::int64 frames)
    {
        struct stat status {};

        if (::fstat (descriptor, &status) != 0)
            return false;

        off_t commFrames = -1, ssndSize = -1;
        juce::uint32 countedFrames = 0, soundSize = 0;

        for (off_t chunk = 12; chunk + 8 <= status.st_size;)
        {
            char id[4];
            juce::uint32 size = 0;

            if (::pread (descriptor, id, sizeof (id), chunk) != static_cast<ssize_t> (sizeof (id)) || ! readBigEndian (descriptor, chunk + 4, size))
                return false;

            if (std::memcmp (id, "COMM", 4) == 0 && readBigEndian (descriptor, chunk + 10, countedFrames))
                commFrames = chunk + 10;
            else if (std::memcmp (id, "SSND", 4) == 0)
            {
                ssndSize = chunk + 4;
                soundSize = size;
            }

            chunk += 8 + static_cast<off_t> (size) + static_cast<off_t> (size & 1);
        }

        if (commFrames < 0 || ssndSize < 0)
            return false;

        if (countedFrames != static_cast<juce::uint32> (frames) + 1)
            return true;

        return writeBigEndian (descriptor, commFrames, static_cast<juce::uint32> (frames))
               && writeBigEndian (descriptor, ssndSize, soundSize - 1);
    }
}

AudioOutput::AudioOutput (int fileDescriptor, const OutputFormat& format, double sampleRate, int channels, SampleFormat samples)
    : descriptor (fileDescriptor),
      isAiff (format.container == SF_FORMAT_AIFF),
      sampleFormat (samples),
      numChannels (channels)
{
    SF_INFO info {};
    info.samplerate = static_cast<int> (sampleRate);
    info.channels = numChannels;
    info.format = soundFileFormat (format, sampleFormat).value_or (0);

    sound.reset (openSoundFile (descriptor, SFM_WRITE, &info));

    if (sound == nullptr)
        throw RenderFailure ("cannot write " + describe (sampleFormat) + " " + format.name + " at "
                             + juce::String (sampleRate) + " Hz (" + sf_strerror (nullptr) + ")");

    if (format.container == SF_FORMAT_RF64)
        sf_command (sound.get(), SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

float storedSample (float sample, SampleFormat sampleFormat)
{
    if (sampleFormat.isFloat)
        return sample;

    return asDecoded (sample, stepsOf (sampleFormat.bits));
}

float storeInPlace (juce::AudioBuffer<float>& audio, int startSample, int numSamples, SampleFormat sampleFormat)
{
    auto peak = 0.0f;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        peak = std::max (peak, audio.getMagnitude (channel, startSample, numSamples));
        auto* samples = audio.getWritePointer (channel, startSample);

        if (! sampleFormat.isFloat)
        {
            const auto steps = stepsOf (sampleFormat.bits);

            for (int i = 0; i < numSamples; ++i)
                samples[i] = asDecoded (samples[i], steps);
        }
    }

    return peak;
}

void AudioOutput::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (sampleFormat.isFloat)
    {
        interleave (buffer, numChannels, startSample, numSamples, floats, [] (float sample) { return sample; });
    }
    else
    {
        const auto steps = stepsOf (sampleFormat.bits);
        const auto shift = 32 - sampleFormat.bits;
        interleave (buffer, numChannels, startSample, numSamples, integers, [=] (float sample) { return toStep (sample, steps, shift); });
    }

    const auto written = sampleFormat.isFloat ? sf_writef_float (sound.get(), floats.data(), numSamples)
                                              : sf_writef_int (sound.get(), integers.data(), numSamples);

    if (written != numSamples)
        throw RenderFailure (cannotWrite (juce::String (sf_strerror (sound.get())) + " (is the disk full?)"));

    framesWritten += numSamples;
}

void AudioOutput::finish()
{
    if (const auto error = sf_close (sound.release()); error != SF_ERR_NO_ERROR)
        throw RenderFailure (cannotWrite (sf_error_number (error)));

    const auto dataHasPadByte = sampleFormat.bits == 8 && numChannels == 1 && framesWritten % 2 == 1;

    if (isAiff && dataHasPadByte && ! uncountAiffPadByte (descriptor, framesWritten))
        throw RenderFailure (cannotWrite ("cannot correct the AIFF header's length"));
}
