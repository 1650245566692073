#include "compare/AudioAnalysis.h"

#include "files/AudioInput.h"
#include "compare/ShortTermLoudness.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
    // About 5 Hz per bin at any rate, within JUCE's FFT sizes that stay quick.
    int fftOrderFor (double sampleRate)
    {
        return juce::jlimit (12, 17, static_cast<int> (std::ceil (std::log2 (sampleRate / 5.0))));
    }

    // The average power of Hann-windowed frames, half overlapping, over all channels.
    class AverageSpectrum
    {
    public:
        AverageSpectrum (int order, int channels)
            : fft (order), size (1 << order), window (static_cast<size_t> (size)), power (static_cast<size_t> (size / 2 + 1)),
              frames (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (size))), work (static_cast<size_t> (2 * size))
        {
            juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), static_cast<size_t> (size),
                                                                      juce::dsp::WindowingFunction<float>::hann, false);
        }

        int hop() const { return size / 2; }

        // The next hop of frames (fewer at the end: the rest of the frame is silence).
        void add (const juce::AudioBuffer<float>& buffer, int numSamples)
        {
            for (size_t channel = 0; channel < frames.size(); ++channel)
            {
                auto& frame = frames[channel];
                std::copy (frame.begin() + hop(), frame.end(), frame.begin());
                std::fill (frame.begin() + hop(), frame.end(), 0.0f);
                std::copy_n (buffer.getReadPointer (static_cast<int> (channel)), numSamples, frame.begin() + hop());

                std::transform (frame.begin(), frame.end(), window.begin(), work.begin(), std::multiplies<>());
                std::fill (work.begin() + size, work.end(), 0.0f);
                fft.performFrequencyOnlyForwardTransform (work.data(), true);

                for (size_t bin = 0; bin < power.size(); ++bin)
                    power[bin] += static_cast<double> (work[bin]) * static_cast<double> (work[bin]);
            }

            ++framesAdded;
        }

        // Band averages of the power in dB, a full-scale sine reading about 0 dB at its frequency.
        std::vector<juce::Point<double>> smoothed (double sampleRate) const
        {
            const auto binWidth = sampleRate / size;
            const auto sineReference = std::pow (size / 4.0, 2.0) * static_cast<double> (framesAdded * frames.size());
            std::vector<double> cumulative (power.size() + 1, 0.0);

            for (size_t bin = 0; bin < power.size(); ++bin)
                cumulative[bin + 1] = cumulative[bin] + power[bin];

            std::vector<juce::Point<double>> points;

            for (const auto frequency : spectrumFrequencies (sampleRate))
            {
                // A sixth of an octave wide, centred on the frequency; at least one bin.
                const auto low = static_cast<size_t> (std::floor (frequency * std::pow (2.0, -1.0 / 12.0) / binWidth + 0.5));
                const auto high = juce::jlimit (low + 1, power.size(), static_cast<size_t> (std::floor (frequency * std::pow (2.0, 1.0 / 12.0) / binWidth + 0.5)) + 1);
                const auto mean = (cumulative[high] - cumulative[low]) / static_cast<double> (high - low);
                points.push_back ({ frequency, juce::Decibels::gainToDecibels (std::sqrt (mean / sineReference), -200.0) });
            }

            return points;
        }

    private:
        juce::dsp::FFT fft;
        int size;
        std::vector<float> window;
        std::vector<double> power;
        std::vector<std::vector<float>> frames;
        std::vector<float> work;
        juce::int64 framesAdded = 0;
    };
}

std::vector<double> spectrumFrequencies (double sampleRate)
{
    std::vector<double> frequencies;
    const auto highest = std::min (20000.0, sampleRate * 0.45);

    for (auto step = 0;; ++step)
    {
        const auto frequency = 20.0 * std::pow (2.0, step / 24.0);

        if (frequency > highest)
            return frequencies;

        frequencies.push_back (frequency);
    }
}

AudioAnalysis analyseAudio (const juce::File& file)
{
    AudioInput input (file);
    AudioAnalysis analysis;
    analysis.file = file;
    analysis.sampleRate = input.getSampleRate();
    analysis.numChannels = input.getNumChannels();

    AverageSpectrum spectrum (fftOrderFor (analysis.sampleRate), analysis.numChannels);
    LoudnessMeter meter (analysis.numChannels, analysis.sampleRate);
    ShortTermLoudness shortTerm (analysis.numChannels, analysis.sampleRate);
    juce::AudioBuffer<float> buffer (analysis.numChannels, spectrum.hop());

    for (;;)
    {
        const auto decoded = input.read (buffer, spectrum.hop());

        if (decoded > 0)
        {
            spectrum.add (buffer, decoded);
            meter.add (buffer, 0, decoded);
            shortTerm.add (buffer, decoded);
            analysis.length += decoded;
        }

        if (decoded < spectrum.hop())
            break;
    }

    analysis.figures = meter.figures();
    analysis.spectrum = spectrum.smoothed (analysis.sampleRate);
    analysis.shortTerm = shortTerm.readings();
    return analysis;
}
