#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace test
{
    // Header-only, so the console host (which has a JUCE compile of its own) can use it too.
    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    // A stereo signal at one level throughout: its gain is visible at every sample.
    inline juce::AudioBuffer<float> steadySignal (int numSamples, float level = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), level, numSamples);
        return buffer;
    }

    inline juce::AudioBuffer<float> sineSignal (int numSamples, double sampleRate, double frequency = 100.0)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        return buffer;
    }

    // The largest change of level from one sample to the next, in decibels, of a signal that
    // stays away from zero.
    inline float largestStepInDecibels (const juce::AudioBuffer<float>& buffer)
    {
        float largest = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 1; i < buffer.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (juce::Decibels::gainToDecibels (buffer.getSample (channel, i) / buffer.getSample (channel, i - 1))));
        return largest;
    }

    // The largest difference between neighbouring samples in [from, to).
    inline float largestJump (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        float largest = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = juce::jmax (1, from); i < to; ++i)
                largest = juce::jmax (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));
        return largest;
    }
}
