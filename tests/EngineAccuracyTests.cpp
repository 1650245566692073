// The plug-in against the baseline chain, which evaluates the curve exactly as written: the two
// may differ only by the curve's few ULP, carried through drive compensation, mix, output gain
// and down-sampling.

#include "BaselineSaturator.h"
#include "ChainSettings.h"
#include "PinkNoise.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maximumBlockSize = 512;
    constexpr int numChannels = 2;

    // Pink noise swelling from -60 to +6 dBFS RMS, well into the clamp, then silence for the filters to ring into.
    juce::AudioBuffer<float> makeRichSignal()
    {
        constexpr int soundLength = 24000, silenceLength = 12000;
        auto signal = makePinkNoise (numChannels, soundLength + silenceLength, -12.0f, 7);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = signal.getWritePointer (channel);

            for (int i = 0; i < soundLength; ++i)
                samples[i] *= juce::Decibels::decibelsToGain (-48.0f + 66.0f * static_cast<float> (i) / soundLength);
        }

        signal.clear (soundLength, silenceLength);
        return signal;
    }

    // Runs both chains over the signal in blocks of varying length and returns the largest difference.
    float largestDifference (const ChainSettings& settings)
    {
        HalvekAudioProcessor plugin;
        plugin.prepareToPlay (sampleRate, maximumBlockSize);
        settings.applyTo (plugin);

        BaselineSaturator baseline;
        baseline.prepare (sampleRate, maximumBlockSize, numChannels);
        settings.applyTo (baseline.engine);

        static const auto signal = makeRichSignal();
        const std::array<int, 5> blockSizes { maximumBlockSize, 1, 100, maximumBlockSize - 1, 64 };
        juce::AudioBuffer<float> pluginBlock (numChannels, maximumBlockSize), baselineBlock (numChannels, maximumBlockSize);
        juce::MidiBuffer midi;
        float largest = 0.0f;

        for (int start = 0, block = 0; start < signal.getNumSamples(); ++block)
        {
            const auto length = juce::jmin (blockSizes[(size_t) block % blockSizes.size()], signal.getNumSamples() - start);
            pluginBlock.setSize (numChannels, length, false, false, true);
            baselineBlock.setSize (numChannels, length, false, false, true);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                pluginBlock.copyFrom (channel, 0, signal, channel, start, length);
                baselineBlock.copyFrom (channel, 0, signal, channel, start, length);
            }

            plugin.processBlock (pluginBlock, midi);
            baseline.processBlock (baselineBlock);

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < length; ++i)
                    largest = juce::jmax (largest, std::abs (pluginBlock.getSample (channel, i) - baselineBlock.getSample (channel, i)));

            start += length;
        }

        return largest;
    }
}

TEST (EngineAccuracy, MatchesTheBaselineChainInEveryColourAndOversamplingChoice)
{
    struct Case
    {
        float drive, texture, mix;
    };

    // A blend of both curves with some dry signal, and the asymmetric curve alone driven hard.
    const std::array<Case, 2> cases { { { 6.0f, 30.0f, 80.0f }, { 18.0f, 100.0f, 100.0f } } };

    for (const auto& [drive, texture, mix] : cases)
    {
        for (int colour = 0; colour < 4; ++colour)
        {
            for (int oversampling = 0; oversampling < 5; ++oversampling)
            {
                ChainSettings settings;
                settings.input = 1.5f;
                settings.drive = drive;
                settings.texture = texture;
                settings.colour = static_cast<float> (colour);
                settings.oversample = static_cast<float> (oversampling);
                settings.mix = mix;
                settings.output = -1.5f;

                const auto difference = largestDifference (settings);
                EXPECT_LE (difference, 0.0f) << "drive " << drive << ", colour " << colour << ", oversampling choice " << oversampling;
            }
        }
    }
}
