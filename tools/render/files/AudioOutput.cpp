#include "AudioOutput.h"

#include "Failures.h"

#include <cmath>

namespace
{
    // Rounds to the nearest step of the bit depth, halves away from zero (std::round), and
    // left-justifies it in 32 bits, as libsndfile takes integers. (JUCE's own float writing
    // truncated toward minus infinity.) Limited before rounding, which changes nothing as the
    // limits are whole steps, so that the steps fit an int and the compiler converts several at
    // once instead of calling std::round for each; a NaN gives 0.
    int toStep (float sample, double steps, int shift)
    {
        auto scaled = static_cast<double> (sample) * steps; // exact: a float times a power of two
        scaled = scaled == scaled ? juce::jlimit (-steps, steps - 1.0, scaled) : 0.0;
        const auto truncated = static_cast<int> (scaled);
        const auto fraction = scaled - static_cast<double> (truncated); // exact
        const auto step = truncated + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
        return static_cast<int> (static_cast<juce::uint32> (step) << shift);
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
}

AudioOutput::AudioOutput (int descriptor, const OutputFormat& format, double sampleRate, int channels, SampleFormat samples)
    : sampleFormat (samples),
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

void AudioOutput::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (sampleFormat.isFloat)
    {
        interleave (buffer, numChannels, startSample, numSamples, floats, [] (float sample) { return sample; });
    }
    else
    {
        const auto steps = static_cast<double> (juce::int64 { 1 } << (sampleFormat.bits - 1));
        const auto shift = 32 - sampleFormat.bits;
        interleave (buffer, numChannels, startSample, numSamples, integers, [=] (float sample) { return toStep (sample, steps, shift); });
    }

    const auto written = sampleFormat.isFloat ? sf_writef_float (sound.get(), floats.data(), numSamples)
                                              : sf_writef_int (sound.get(), integers.data(), numSamples);

    if (written != numSamples)
        throw RenderFailure (cannotWrite (juce::String (sf_strerror (sound.get())) + " (is the disk full?)"));
}

void AudioOutput::finish()
{
    if (const auto error = sf_close (sound.release()); error != SF_ERR_NO_ERROR)
        throw RenderFailure (cannotWrite (sf_error_number (error)));
}
