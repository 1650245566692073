#include "TestSignal.h"
#include "meters/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;

    float decibels (float gain) { return 20.0f * std::log10 (gain); }

    // Feeds the buffer from sample start on, in blocks of random lengths up to maxBlock.
    void feed (LevelMeter& meter, const juce::AudioBuffer<float>& buffer, int start, int length, int maxBlock, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_int_distribution<int> blockLength (1, maxBlock);

        for (int end = start + length; start < end;)
        {
            const auto n = std::min (blockLength (random), end - start);
            std::vector<const float*> channels;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                channels.push_back (buffer.getReadPointer (channel, start));
            meter.process (channels.data(), buffer.getNumChannels(), n);
            start += n;
        }
    }

    // The readings after the first `fed` samples, straight from the definitions: the RMS of the
    // samples of the last 30 complete segments (silence before the first) over all channels, the
    // peak the largest segment peak fallen by 20 dB/s since its segment; either 0 below -100 dBFS.
    struct Reference
    {
        double rms = 0.0, peak = 0.0;
    };

    Reference referenceAfter (const juce::AudioBuffer<float>& buffer, int fed, int segmentLength)
    {
        const auto segments = fed / segmentLength;
        const auto windowStart = std::max (0, segments - LevelMeter::segmentsPerWindow) * segmentLength;
        const auto windowEnd = segments * segmentLength;
        Reference reference;
        double squares = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = windowStart; i < windowEnd; ++i)
                squares += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);

        reference.rms = std::sqrt (squares / buffer.getNumChannels() / (LevelMeter::segmentsPerWindow * segmentLength));

        for (int segment = 0; segment < segments; ++segment)
        {
            const auto secondsSince = (segments - 1 - segment) * LevelMeter::segmentSeconds;
            const auto fall = std::pow (10.0, -LevelMeter::releaseDecibelsPerSecond * secondsSince / 20.0);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = segment * segmentLength; i < (segment + 1) * segmentLength; ++i)
                    reference.peak = std::max (reference.peak, std::abs (buffer.getSample (channel, i)) * fall);
        }

        reference.peak = reference.peak < 1.0e-5 ? 0.0 : reference.peak;
        reference.rms = reference.rms < 1.0e-5 ? 0.0 : reference.rms;
        return reference;
    }
}

// At 44.1 and 48 kHz, stereo and mono, through blocks that cross the segments anywhere.
TEST (LevelMeter, FollowsThePlainReadingOfTheSameWindows)
{
    for (const auto rate : { 44100.0, 48000.0 })
        for (const auto numChannels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (numChannels) + " channels");

            // Loud, then 20 dB quieter: the window and the peak's fall both show.
            auto signal = test::makeSignal (numChannels, static_cast<int> (rate), rate);
            signal.applyGain (signal.getNumSamples() / 2, signal.getNumSamples() / 2, 0.1f);

            LevelMeter meter;
            meter.prepare (rate);

            for (int fed = 0, step = 0; fed < signal.getNumSamples(); ++step)
            {
                const auto length = std::min (3001, signal.getNumSamples() - fed);
                feed (meter, signal, fed, length, 700, static_cast<unsigned> (step));
                fed += length;

                const auto reference = referenceAfter (signal, fed, meter.samplesPerSegment());
                EXPECT_NEAR (meter.rms(), reference.rms, 1.0e-5 * reference.rms + 1.0e-9) << fed;
                EXPECT_NEAR (meter.peak(), reference.peak, 1.0e-5 * reference.peak + 1.0e-9) << fed;
            }
        }
}

TEST (LevelMeter, RestsAtSilence)
{
    const juce::AudioBuffer<float> silence = [] { juce::AudioBuffer<float> b (2, 48000); b.clear(); return b; }();
    LevelMeter meter;
    meter.prepare (sampleRate);
    feed (meter, silence, 0, silence.getNumSamples(), 512, 1);

    EXPECT_EQ (meter.rms(), 0.0f);
    EXPECT_EQ (meter.peak(), 0.0f);
    EXPECT_EQ (meter.heldPeak(), 0.0f);
    EXPECT_EQ (levelDifferenceDecibels (meter, meter), 0.0f);
}

// A burst, then silence: the peak falls at once at 20 dB/s, the held peak waits 2 s, then falls as fast;
// 300 ms after the burst the RMS has let go of it.
TEST (LevelMeter, HoldsThenReleases)
{
    const auto second = static_cast<int> (sampleRate);
    juce::AudioBuffer<float> burst (2, 6 * second);
    burst.clear();
    burst.copyFrom (0, 0, test::makeSignal (1, second / 100), 0, 0, second / 100);

    LevelMeter meter;
    meter.prepare (sampleRate);
    feed (meter, burst, 0, second / 100, 512, 1);
    const auto top = meter.heldPeak();
    ASSERT_GT (top, 0.5f);

    struct Expectation { double secondsAfter; float heldFallenDecibels, peakFallenDecibels; };
    const Expectation rows[] = { { 0.5, 0.0f, 10.0f }, { 1.99, 0.0f, 39.8f }, { 2.5, 10.0f, 50.0f }, { 3.0, 20.0f, 60.0f } };

    auto fed = second / 100;
    for (const auto& row : rows)
    {
        const auto until = second / 100 + static_cast<int> (row.secondsAfter * second);
        feed (meter, burst, fed, until - fed, 512, 2);
        fed = until;

        SCOPED_TRACE (row.secondsAfter);
        EXPECT_NEAR (decibels (top) - decibels (meter.heldPeak()), row.heldFallenDecibels, 0.25f);
        EXPECT_NEAR (decibels (top) - decibels (meter.peak()), row.peakFallenDecibels, 0.25f);
        EXPECT_EQ (meter.rms(), 0.0f);
    }
}

TEST (LevelMeter, DifferenceIsTheOutputsRmsOverTheInputs)
{
    auto input = test::makeSignal (2, 24000);
    auto output = input;
    output.applyGain (2.0f);

    LevelMeter in, out;
    in.prepare (sampleRate);
    out.prepare (sampleRate);
    feed (in, input, 0, input.getNumSamples(), 512, 1);
    feed (out, output, 0, output.getNumSamples(), 512, 1);

    EXPECT_NEAR (levelDifferenceDecibels (in, out), 6.0206f, 1.0e-4f);
    EXPECT_NEAR (levelDifferenceDecibels (out, in), -6.0206f, 1.0e-4f);
}
