#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The demo clip: four bars of drums, a sine bass and a soft pad at 160 BPM, six seconds of
// stereo that is the same on every machine (the noise comes from a fixed seed).
juce::AudioBuffer<float> synthesiseDemoLoop (double sampleRate);
