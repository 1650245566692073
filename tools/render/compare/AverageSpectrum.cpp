/*
 * Sums the power of overlapping windowed frames over time and channels, then averages it in bands
 * around a fixed list of frequencies. Audio enters through add in whole hops, or through append in
 * blocks of any size, which needs finish before smoothed so that the last samples count.
 */
#include "compare/AverageSpectrum.h"

namespace
{
    // About 5 Hz per bin at any rate, within JUCE's FFT sizes that stay quick.
    int fftOrderFor (double sampleRate)
    {
        // Rounding up keeps bins at 5 Hz or finer up to the upper limit: 48000 Hz gives log2
        // (9600) = 13.2, so order 14, 16384 points and 2.93 Hz per bin.
        return juce::jlimit (12, 17, static_cast<int> (std::ceil (std::log2 (sampleRate / 5.0))));
    }
}

std::vector<double> spectrumFrequencies (double sampleRate)
{
    std::vector<double> frequencies;
    // The factor 0.45 leaves room for the upper half of the last band: 0.45 * 1.059 = 0.477 of the
    // rate, still below Nyquist.
    const auto highest = std::min (20000.0, sampleRate * 0.45);

    for (auto step = 0;; ++step)
    {
        const auto frequency = 20.0 * std::pow (2.0, step / 24.0);

        if (frequency > highest)
            return frequencies;

        frequencies.push_back (frequency);
    }
}

// Members are initialised in the order the header declares them: size comes after fft, hence the
// repeated call, and before the vectors that are sized by it.
AverageSpectrum::AverageSpectrum (double rate, int channels)
    : sampleRate (rate), fft (fftOrderFor (rate)), size (1 << fftOrderFor (rate)), window (static_cast<size_t> (size)),
      power (static_cast<size_t> (size / 2 + 1)), frames (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (size))),
      work (static_cast<size_t> (2 * size))
{
    // Left unnormalised: smoothed() counts on the Hann window's average gain of one half.
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), static_cast<size_t> (size),
                                                              juce::dsp::WindowingFunction<float>::hann, false);
}

void AverageSpectrum::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (size_t channel = 0; channel < frames.size(); ++channel)
    {
        auto& frame = frames[channel];
        // The newer half of the last frame becomes the older half of this one. The first frame
        // starts with half a frame of silence.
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

void AverageSpectrum::append (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (pending.getNumSamples() == 0)
        pending.setSize (static_cast<int> (frames.size()), hop());

    while (numSamples > 0)
    {
        // With a hop of 8192 and blocks of 5000, the second block gives 3192 samples to complete
        // the hop and leaves 1808 pending.
        const auto count = juce::jmin (numSamples, hop() - pendingFrames);

        for (int channel = 0; channel < pending.getNumChannels(); ++channel)
            pending.copyFrom (channel, pendingFrames, buffer, channel, startSample, count);

        pendingFrames += count;
        startSample += count;
        numSamples -= count;

        if (pendingFrames == hop())
        {
            add (pending, hop());
            pendingFrames = 0;
        }
    }
}

void AverageSpectrum::finish()
{
    // The exchange clears the count, so a second call adds nothing.
    if (pendingFrames > 0)
        add (pending, std::exchange (pendingFrames, 0));
}

std::vector<juce::Point<double>> AverageSpectrum::smoothed() const
{
    const auto binWidth = sampleRate / size;
    // A full-scale sine peaks at size / 2, halved by the window to size / 4. Power was summed over
    // frames and channels, so the reference is multiplied by both.
    const auto sineReference = std::pow (size / 4.0, 2.0) * static_cast<double> (framesAdded * static_cast<juce::int64> (frames.size()));
    // Running totals make each band's sum a single subtraction, however wide the band is.
    std::vector<double> cumulative (power.size() + 1, 0.0);

    for (size_t bin = 0; bin < power.size(); ++bin)
        cumulative[bin + 1] = cumulative[bin] + power[bin];

    std::vector<juce::Point<double>> points;

    for (const auto frequency : spectrumFrequencies (sampleRate))
    {
        // A sixth of an octave wide, centred on the frequency; at least one bin.
        const auto low = static_cast<size_t> (std::floor (frequency * std::pow (2.0, -1.0 / 12.0) / binWidth + 0.5));
        // The upper end is exclusive. At 48000 Hz the band around 1000 Hz runs from 943.9 to
        // 1059.5 Hz, giving low = 322 and high = 363, so 41 bins.
        const auto high = juce::jlimit (low + 1, power.size(), static_cast<size_t> (std::floor (frequency * std::pow (2.0, 1.0 / 12.0) / binWidth + 0.5)) + 1);
        const auto mean = (cumulative[high] - cumulative[low]) / static_cast<double> (high - low);
        points.push_back ({ frequency, juce::Decibels::gainToDecibels (std::sqrt (mean / sineReference), -200.0) });
    }

    return points;
}
