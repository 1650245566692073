#pragma once

#include "PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

using Settings = std::vector<std::pair<juce::String, juce::String>>;

// Runs a mono or stereo signal through a fresh instance of the plug-in's processor, with the
// settings given as typed texts, replacing it with what came out (latency included).
void processThroughPlugin (const Settings& settings, double sampleRate, juce::AudioBuffer<float>& signal);

// The same through a processor whose settings are made already.
void processThroughPlugin (HalvekAudioProcessor& processor, double sampleRate, juce::AudioBuffer<float>& signal);

// The same for a mono signal held in a vector.
std::vector<float> processThroughPlugin (const Settings& settings, double sampleRate, std::vector<float> signal);

// Magnitudes, in dB, of the first half of the FFT of the signal's first 2^order samples.
// With a window, a full-scale sine reads 0 dB at its bin.
std::vector<double> magnitudeSpectrum (const std::vector<float>& signal, int order, bool windowed);

// The processor's magnitude response in dB, bin by bin of a 2^fftOrder-point FFT of its response
// to a small impulse (1e-3, where the saturator is linear far below what is resolved), with the
// colour and Oversample given, drive 0 dB and mix 100 %: the colour with the curve's small-signal
// gain and the oversampler's filters, which the response of colour N at the same Oversample holds.
std::vector<double> colourResponse (const juce::String& colour, const juce::String& oversample, double sampleRate, int fftOrder);
