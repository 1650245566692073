#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Independent pink noise on every channel, scaled to the given RMS level in dBFS; the same seed
// gives the same samples on every machine.
juce::AudioBuffer<float> makePinkNoise (int numChannels, int numSamples, float rmsDecibels, juce::int64 seed);
