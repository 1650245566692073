/*
 * Runs white noise through a small filter bank for each channel, adding up the squared samples on
 * the way, then applies one gain to the whole buffer so its overall RMS meets the requested level.
 */
#include "PinkNoise.h"

#include <array>
#include <cmath>

juce::AudioBuffer<float> makePinkNoise (int numChannels, int numSamples, float rmsDecibels, juce::int64 seed)
{
    juce::AudioBuffer<float> noise (numChannels, numSamples);
    // One generator runs on through the channels, so each gets its own stretch of the sequence.
    juce::Random random (seed);
    double sumOfSquares = 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Paul Kellet's filter bank: white noise through seven one-pole sections, within 0.05 dB of -3 dB/octave.
        std::array<double, 7> b {};
        auto* samples = noise.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto white = random.nextDouble() * 2.0 - 1.0;
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            const auto pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
            // Set after the sum above has read it, so this term is the previous sample's white
            // noise.
            b[6] = white * 0.115926;

            samples[i] = static_cast<float> (pink);
            sumOfSquares += pink * pink;
        }
    }

    // Pooled over the channels, so a single channel may sit slightly off the level.
    const auto rms = std::sqrt (sumOfSquares / (static_cast<double> (numChannels) * numSamples));
    noise.applyGain (static_cast<float> (juce::Decibels::decibelsToGain (static_cast<double> (rmsDecibels)) / rms));
    return noise;
}
