#include "LoudnessMeter.h"

#include <ebur128.h>

#include <limits>
#include <stdexcept>

struct LoudnessMeter::Library
{
    explicit Library (ebur128_state* started) : state (started)
    {
        if (state == nullptr)
            throw std::bad_alloc();
    }

    ~Library() { ebur128_destroy (&state); }

    ebur128_state* state;
};

namespace
{
    // Interleaving goes through a fixed scratch buffer, whatever size of block is added.
    constexpr int chunkFrames = 4096;

    // The loudness range is read from 3 s short-term windows; before the first one there is none.
    constexpr double shortTermWindowSeconds = 3.0;

    constexpr auto unmeasurable = std::numeric_limits<double>::quiet_NaN();

    void check (int result)
    {
        if (result == EBUR128_ERROR_NOMEM)
            throw std::bad_alloc();
    }

    double decibels (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }
}

LoudnessMeter::LoudnessMeter (int channels, double rate) : numChannels (channels), sampleRate (rate)
{
    if (numChannels != 1 && numChannels != 2)
        throw std::invalid_argument ("loudness is measured on mono or stereo, not " + std::to_string (numChannels) + " channels");

    if (! (sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate))
        return;

    library = std::make_unique<Library> (ebur128_init (static_cast<unsigned int> (numChannels),
                                                       static_cast<unsigned long> (std::lround (sampleRate)),
                                                       EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));

    if (numChannels == 1)
        ebur128_set_channel (library->state, 0, EBUR128_DUAL_MONO);

    interleaved.resize (static_cast<size_t> (chunkFrames * numChannels));
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (buffer.getNumChannels() != numChannels)
        throw std::invalid_argument ("the meter was started for a different number of channels");

    for (int channel = 0; channel < numChannels; ++channel)
        samplePeak = juce::jmax (samplePeak, buffer.getMagnitude (channel, startSample, numSamples));

    framesAdded += numSamples;

    if (library == nullptr)
        return;

    using Samples = juce::AudioData::Format<juce::AudioData::Float32, juce::AudioData::NativeEndian>;

    for (int done = 0; done < numSamples; done += chunkFrames)
    {
        const auto frames = juce::jmin (chunkFrames, numSamples - done);
        const float* channels[2] {};

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel] = buffer.getReadPointer (channel, startSample + done);

        juce::AudioData::interleaveSamples (juce::AudioData::NonInterleavedSource<Samples> { channels, numChannels },
                                            juce::AudioData::InterleavedDest<Samples> { interleaved.data(), numChannels },
                                            frames);
        check (ebur128_add_frames_float (library->state, interleaved.data(), static_cast<size_t> (frames)));
    }
}

LoudnessFigures LoudnessMeter::figures() const
{
    LoudnessFigures result { unmeasurable, unmeasurable, unmeasurable, decibels (samplePeak) };

    if (library == nullptr)
        return result;

    // The library gives -inf when no block passes the gates: silence, or under 400 ms.
    double integrated = 0.0;
    check (ebur128_loudness_global (library->state, &integrated));

    if (std::isfinite (integrated))
        result.integratedLufs = integrated;

    if (result.isMeasurable() && static_cast<double> (framesAdded) >= shortTermWindowSeconds * sampleRate)
        check (ebur128_loudness_range (library->state, &result.rangeLu));

    double truePeak = 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        double peak = 0.0;
        ebur128_true_peak (library->state, static_cast<unsigned int> (channel), &peak);
        truePeak = juce::jmax (truePeak, peak);
    }

    result.truePeakDbtp = decibels (truePeak);
    return result;
}

LoudnessFigures measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    LoudnessMeter meter (audio.getNumChannels(), sampleRate);
    meter.add (audio, 0, audio.getNumSamples());
    return meter.figures();
}
