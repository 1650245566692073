// The plug-in against the baseline chain, which evaluates the curve exactly as written. Everything
// else is the same arithmetic in the same order, so the two may differ only where the curve is off
// by its ULP or two: in a small share of the samples, by a few ULP of the output's peak, even after
// down-sampling. A change of arithmetic or order elsewhere would show in most samples.

#include "BaselineSaturator.h"
#include "ChainSettings.h"
#include "PinkNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

    struct Comparison
    {
        float largestDifference = 0.0f, baselinePeak = 0.0f;
        double differingShare = 0.0;
    };

    // Runs both chains over the signal in blocks of varying length.
    Comparison compareWithBaseline (const ChainSettings& settings)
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
        Comparison comparison;
        int differing = 0;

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
            {
                for (int i = 0; i < length; ++i)
                {
                    const auto expected = baselineBlock.getSample (channel, i);
                    const auto difference = std::abs (pluginBlock.getSample (channel, i) - expected);
                    comparison.largestDifference = juce::jmax (comparison.largestDifference, difference);
                    comparison.baselinePeak = juce::jmax (comparison.baselinePeak, std::abs (expected));
                    differing += difference > 0.0f ? 1 : 0;
                }
            }

            start += length;
        }

        comparison.differingShare = differing / static_cast<double> (numChannels * signal.getNumSamples());
        return comparison;
    }

    float ulp (float x) { return std::nextafter (x, std::numeric_limits<float>::infinity()) - x; }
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

                const auto [difference, peak, differingShare] = compareWithBaseline (settings);
                const auto where = "drive " + std::to_string (drive) + ", colour " + std::to_string (colour)
                                 + ", oversampling choice " + std::to_string (oversampling);
                EXPECT_LE (difference, 4.0f * ulp (peak)) << where;
                EXPECT_LT (differingShare, 0.01) << where;
            }
        }
    }
}
