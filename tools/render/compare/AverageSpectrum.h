#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// The frequencies the smoothed spectrum is given at: 1/24 octave apart from 20 Hz to 20 kHz or
// just below the Nyquist frequency.
std::vector<double> spectrumFrequencies (double sampleRate);

// The long-term average spectrum: the average power of Hann-windowed frames, half overlapping,
// over all channels, about 5 Hz per bin at any rate.
class AverageSpectrum
{
public:
    AverageSpectrum (double sampleRate, int numChannels);

    int hop() const { return size / 2; }

    // The next hop of frames from the buffer's first sample (fewer at the end: the rest of the
    // frame is silence).
    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    // Audio in blocks of any size: gathered into hops, the last one given by finish().
    void append (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void finish();

    // Band averages of the power in dB, a full-scale sine reading about 0 dB at its frequency.
    std::vector<juce::Point<double>> smoothed() const;

private:
    double sampleRate;
    juce::dsp::FFT fft;
    int size;
    std::vector<float> window;
    std::vector<double> power;
    std::vector<std::vector<float>> frames;
    std::vector<float> work;
    juce::int64 framesAdded = 0;
    juce::AudioBuffer<float> pending;
    int pendingFrames = 0;
};
