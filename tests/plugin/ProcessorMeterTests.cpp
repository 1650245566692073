// The processor's meters: what enters and what leaves each block, as the window's timer reads them.

#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
    // The RMS of the buffer's last `length` samples over all channels, in double precision.
    double rmsOfTail (const juce::AudioBuffer<float>& buffer, int length)
    {
        double squares = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = buffer.getNumSamples() - length; i < buffer.getNumSamples(); ++i)
                squares += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);

        return std::sqrt (squares / (buffer.getNumChannels() * length));
    }

    float largestMagnitude (const juce::AudioBuffer<float>& buffer)
    {
        float largest = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            largest = std::max (largest, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        return largest;
    }

    // A second of signal through the saturator at 2x, then eight of silence, enough for the held
    // peaks to fall to rest.
    TEST (ProcessorMeters, MoveWithTheSignalAndRestAtSilence)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int window = 14400; // 300 ms

        HalvekAudioProcessor processor;
        test::setPlain (processor, { { driveID, 12.0f }, { colorID, 1.0f }, { oversampleID, 1.0f }, { outputID, -3.0f } });
        processor.prepareToPlay (sampleRate, 512);

        const auto input = test::makeSignal (2, static_cast<int> (sampleRate));
        auto output = input;
        test::processInBlocks (processor, output, 512);

        const auto inputRms = rmsOfTail (input, window), outputRms = rmsOfTail (output, window);
        EXPECT_NEAR (processor.inputMeter.rms(), inputRms, 1.0e-5 * inputRms);
        EXPECT_NEAR (processor.outputMeter.rms(), outputRms, 1.0e-5 * outputRms);
        EXPECT_NEAR (levelDifferenceDecibels (processor.inputMeter, processor.outputMeter),
                     20.0 * std::log10 (outputRms / inputRms), 1.0e-3);
        EXPECT_FLOAT_EQ (processor.inputMeter.heldPeak(), largestMagnitude (input));
        EXPECT_FLOAT_EQ (processor.outputMeter.heldPeak(), largestMagnitude (output));

        juce::AudioBuffer<float> silence (2, 8 * static_cast<int> (sampleRate));
        silence.clear();
        test::processInBlocks (processor, silence, 512);

        for (const auto* meter : { &processor.inputMeter, &processor.outputMeter })
        {
            EXPECT_EQ (meter->rms(), 0.0f);
            EXPECT_EQ (meter->peak(), 0.0f);
            EXPECT_EQ (meter->heldPeak(), 0.0f);
        }
    }

    // With the host's bypass on, what leaves is what entered, a latency later.
    TEST (ProcessorMeters, KeepMovingWhileBypassed)
    {
        HalvekAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);

        auto buffer = test::makeSignal (2, 48000);
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += 480)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, 480);
            processor.processBlockBypassed (view, midi);
        }

        EXPECT_GT (processor.inputMeter.rms(), 0.1f);
        EXPECT_NEAR (levelDifferenceDecibels (processor.inputMeter, processor.outputMeter), 0.0f, 1.0e-6f);
    }
}
