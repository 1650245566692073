#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace test
{
    // The test signal of every suite: two sines and a little noise, deterministic for a seed, each
    // channel's low tone 30 Hz above the previous one's, peaking near fullScale. Header-only and
    // needing only juce_audio_basics, so that programs without the processor can use it too.
    inline juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, double sampleRate = 48000.0,
                                                float fullScale = 0.8f, juce::int64 seed = 1)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::Random random (seed);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = i / sampleRate;
                const auto tone = 0.6 * std::sin (juce::MathConstants<double>::twoPi * (110.0 + 30.0 * channel) * t)
                                + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 3150.0 * t);
                buffer.setSample (channel, i, fullScale * static_cast<float> (tone + 0.1 * (random.nextFloat() - 0.5f)));
            }

        return buffer;
    }
}
