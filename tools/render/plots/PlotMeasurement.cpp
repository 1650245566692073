/*
 * Runs test signals through the processor in memory and turns results into spectra in dB. The
 * vector overload wraps its samples in a buffer, the settings overload makes a processor and
 * applies the texts, and the processor overload holds the block loop where both end up.
 * colourResponse joins the two halves: an impulse goes in, and the FFT of what comes out gives the
 * response.
 */
#include "plots/PlotMeasurement.h"

#include "offline/OfflineRender.h"
#include "settings/TypedValues.h"

void processThroughPlugin (const Settings& settings, double sampleRate, juce::AudioBuffer<float>& signal)
{
    HalvekAudioProcessor processor;

    for (const auto& [id, text] : settings)
        applySetting (processor, id, text);

    processThroughPlugin (processor, sampleRate, signal);
}

void processThroughPlugin (HalvekAudioProcessor& processor, double sampleRate, juce::AudioBuffer<float>& signal)
{
    constexpr int blockSize = 4096;

    prepareProcessor (processor, signal.getNumChannels(), sampleRate, blockSize);
    juce::MidiBuffer noMidi;

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        // The block refers to the signal's own memory from start on, so processBlock overwrites
        // the signal in place. The last block may be shorter: 10000 samples go through as 4096,
        // 4096 and 1808.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start,
                                        juce::jmin (blockSize, signal.getNumSamples() - start));
        processor.processBlock (block, noMidi);
    }
}

std::vector<float> processThroughPlugin (const Settings& settings, double sampleRate, std::vector<float> signal)
{
    float* channels[] { signal.data() };
    // The view owns no samples; it writes into the by-value parameter, which is then returned, so
    // the caller's vector stays as it was.
    juce::AudioBuffer<float> view (channels, 1, static_cast<int> (signal.size()));
    processThroughPlugin (settings, sampleRate, view);
    return signal;
}

std::vector<double> magnitudeSpectrum (const std::vector<float>& signal, int order, bool windowed)
{
    const auto size = static_cast<size_t> (1) << order;
    // The transform works in place and needs room for twice its size. A shorter signal is padded
    // with zeros, a longer one cut.
    std::vector<float> data (2 * size, 0.0f);
    std::copy (signal.begin(), signal.begin() + static_cast<std::ptrdiff_t> (juce::jmin (size, signal.size())), data.begin());

    // The window's sum is the gain it gives a bin-centred sine; half of that reads full scale as 0 dB.
    auto scale = 1.0;

    if (windowed)
    {
        std::vector<float> window (size);
        juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), size,
                                                                  juce::dsp::WindowingFunction<float>::blackmanHarris, false);
        double windowSum = 0.0;

        for (size_t i = 0; i < size; ++i)
        {
            data[i] *= window[i];
            windowSum += window[i];
        }

        scale = 2.0 / windowSum;
    }

    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), true);

    // From 0 Hz up to and including half the sample rate: order 10 gives 513 bins.
    std::vector<double> decibels (size / 2 + 1);

    for (size_t bin = 0; bin < decibels.size(); ++bin)
        decibels[bin] = juce::Decibels::gainToDecibels (data[bin] * scale, -300.0);

    return decibels;
}

std::vector<double> colourResponse (const juce::String& colour, const juce::String& oversample, double sampleRate, int fftOrder)
{
    std::vector<float> impulse (static_cast<size_t> (1) << fftOrder, 0.0f);
    impulse[0] = 1.0e-3f;

    const auto output = processThroughPlugin ({ { colorID, colour }, { oversampleID, oversample }, { driveID, "0" }, { mixID, "100" } },
                                              sampleRate, impulse);
    // No window here: the response starts at the first sample, where a window is close to zero and
    // would suppress it.
    return magnitudeSpectrum (output, fftOrder, false);
}
