// The lane kernels against the JUCE classes they replace: the processor and the same audio path
// built from JUCE's filters and oversamplers must give the same bits, sample for sample, through
// every oversampling choice and colour, mono and stereo, at three rates, with random block sizes,
// parameter changes, switches and back, silence after sound, the clamp, and NaN, infinities and
// subnormals in the input; and over a long input at block sizes where JUCE's snap to zero shows.

#include "ChainSettings.h"
#include "JuceReferenceChain.h"
#include "lanes/LaneOversampler.h"
#include "PinkNoise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
    constexpr int preparedSize = 160;

    enum class Stream { music, badValues };

    struct Case
    {
        int choice, colour, numChannels;
        double sampleRate;
        Stream stream;
    };

    juce::String describe (const Case& c)
    {
        return "choice " + juce::String (c.choice) + ", colour " + juce::String (c.colour) + ", " + juce::String (c.numChannels)
             + " channel(s), " + juce::String (c.sampleRate) + " Hz, " + (c.stream == Stream::music ? "music" : "bad values");
    }

    // One stretch of the stream: its samples and the settings it plays with.
    struct Segment
    {
        juce::AudioBuffer<float> audio;
        ChainSettings settings;
        bool randomiseGains = false;
    };

    juce::AudioBuffer<float> whiteNoise (int numChannels, int numSamples, float peak, juce::Random& random)
    {
        juce::AudioBuffer<float> noise (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                noise.setSample (channel, i, peak * (2.0f * random.nextFloat() - 1.0f));
        return noise;
    }

    juce::AudioBuffer<float> silence (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        return buffer;
    }

    // Pink noise with NaN, both infinities, subnormals and the largest float scattered through it.
    juce::AudioBuffer<float> badValues (int numChannels, int numSamples, juce::Random& random)
    {
        using Limits = std::numeric_limits<float>;
        const float specials[] = { Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity(), Limits::denorm_min(),
                                   -1.0e-39f, 1.0e-41f, Limits::max(), -Limits::max(), -0.0f };

        auto audio = makePinkNoise (numChannels, numSamples, -18.0f, random.nextInt64());
        for (int n = 0; n < numSamples / 50; ++n)
            audio.setSample (random.nextInt (numChannels), random.nextInt (numSamples), specials[random.nextInt ((int) std::size (specials))]);
        return audio;
    }

    std::vector<Segment> makeStream (const Case& c, juce::Random& random)
    {
        ChainSettings base;
        base.input = 1.5f;
        base.drive = 9.0f;
        base.texture = 70.0f;
        base.colour = (float) c.colour;
        base.oversample = (float) c.choice;
        base.mix = 85.0f;
        base.output = -2.0f;

        auto switched = base;
        switched.oversample = (float) ((c.choice + 2) % 5);
        switched.colour = (float) ((c.colour + 1) % 4);

        auto intoTheClamp = base;
        intoTheClamp.input = 12.0f;
        intoTheClamp.drive = 24.0f;

        const auto channels = c.numChannels;
        std::vector<Segment> stream;

        if (c.stream == Stream::badValues)
        {
            stream.push_back ({ badValues (channels, 1200, random), base, true });
            stream.push_back ({ silence (channels, 600), base });
            stream.push_back ({ badValues (channels, 600, random), switched });
            stream.push_back ({ badValues (channels, 600, random), base });
            return stream;
        }

        stream.push_back ({ makePinkNoise (channels, 1500, -12.0f, random.nextInt64()), base, true });
        stream.push_back ({ makePinkNoise (channels, 500, -12.0f, random.nextInt64()), switched });
        stream.push_back ({ makePinkNoise (channels, 500, -12.0f, random.nextInt64()), base });
        stream.push_back ({ whiteNoise (channels, 600, 1.0f, random), intoTheClamp });
        stream.push_back ({ silence (channels, 2000), base });
        stream.push_back ({ makePinkNoise (channels, 300, -24.0f, random.nextInt64()), base });
        return stream;
    }

    void randomiseGains (ChainSettings& settings, juce::Random& random)
    {
        settings.input = -6.0f + 12.0f * random.nextFloat();
        settings.drive = 24.0f * random.nextFloat();
        settings.texture = 100.0f * random.nextFloat();
        settings.mix = 100.0f * random.nextFloat();
        settings.output = -6.0f + 12.0f * random.nextFloat();
    }

    // The first sample where the two blocks' bits differ, as text; empty when none does.
    juce::String firstDifference (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        for (int channel = 0; channel < actual.getNumChannels(); ++channel)
        {
            const auto* a = actual.getReadPointer (channel);
            const auto* e = expected.getReadPointer (channel);

            if (std::memcmp (a, e, sizeof (float) * (size_t) actual.getNumSamples()) == 0)
                continue;

            for (int i = 0; i < actual.getNumSamples(); ++i)
                if (std::memcmp (a + i, e + i, sizeof (float)) != 0)
                    return "channel " + juce::String (channel) + ", sample " + juce::String (i) + ": "
                         + juce::String (a[i], 9) + " instead of " + juce::String (e[i], 9);
        }

        return {};
    }

    // Plays the case's stream through both in random blocks; returns where they first part.
    juce::String runCase (const Case& c)
    {
        HalvekAudioProcessor plugin;
        if (c.numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            if (! plugin.setBusesLayout (mono))
                return "mono layout refused";
        }

        plugin.prepareToPlay (c.sampleRate, preparedSize);
        JuceReferenceChain reference;
        reference.prepare (c.sampleRate, preparedSize, c.numChannels);

        juce::Random random (c.choice * 1000 + c.colour * 100 + c.numChannels * 10 + (int) (c.sampleRate / 1000.0) + (int) c.stream);
        juce::MidiBuffer midi;
        int blockNumber = 0;

        for (auto& segment : makeStream (c, random))
        {
            auto settings = segment.settings;

            for (int start = 0; start < segment.audio.getNumSamples(); ++blockNumber)
            {
                if (segment.randomiseGains && random.nextInt (4) == 0)
                    randomiseGains (settings, random);

                settings.applyTo (plugin);
                ChainSettings::of (plugin.engine).applyTo (reference.engine);

                const auto length = juce::jmin (1 + random.nextInt (preparedSize), segment.audio.getNumSamples() - start);
                juce::AudioBuffer<float> actual (c.numChannels, length), expected (c.numChannels, length);
                for (int channel = 0; channel < c.numChannels; ++channel)
                {
                    actual.copyFrom (channel, 0, segment.audio, channel, start, length);
                    expected.copyFrom (channel, 0, segment.audio, channel, start, length);
                }

                plugin.processBlock (actual, midi);
                reference.processBlock (expected);

                if (const auto difference = firstDifference (actual, expected); difference.isNotEmpty())
                    return "block " + juce::String (blockNumber) + ", " + difference;

                start += length;
            }
        }

        return {};
    }

    // The audio run in place through `process` in consecutive blocks of blockSize samples.
    template <typename Process>
    juce::AudioBuffer<float> inBlocks (juce::AudioBuffer<float> audio, int blockSize, Process&& process)
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                            juce::jmin (blockSize, audio.getNumSamples() - start));
            process (block);
        }

        return audio;
    }

    juce::AudioBuffer<float> throughReference (const juce::AudioBuffer<float>& audio, const ChainSettings& settings, int blockSize)
    {
        JuceReferenceChain reference;
        reference.prepare (48000.0, blockSize, audio.getNumChannels());
        settings.applyTo (reference.engine);
        return inBlocks (audio, blockSize, [&] (juce::AudioBuffer<float>& block) { reference.processBlock (block); });
    }
}

TEST (BitIdentity, PluginMatchesTheJuceChainSampleForSample)
{
    int failures = 0;

    for (const auto stream : { Stream::music, Stream::badValues })
        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
            for (const auto numChannels : { 1, 2 })
                for (int choice = 0; choice < 5; ++choice)
                    for (int colour = 0; colour < 4; ++colour)
                    {
                        const Case c { choice, colour, numChannels, sampleRate, stream };

                        if (const auto where = runCase (c); where.isNotEmpty() && ++failures <= 10)
                            ADD_FAILURE() << describe (c) << ": " << where;
                    }

    EXPECT_EQ (failures, 0);
}

TEST (BitIdentity, OversamplersReportJucesLatency)
{
    for (size_t numChannels : { 1u, 2u })
        for (size_t stages = 1; stages <= 4; ++stages)
        {
            juce::dsp::Oversampling<float> juceOversampler (numChannels, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            juceOversampler.initProcessing (64);
            juceOversampler.setUsingIntegerLatency (true);
            const LaneOversampler laneOversampler (numChannels, stages);
            EXPECT_EQ (laneOversampler.getLatencyInSamples(), juceOversampler.getLatencyInSamples()) << stages << " stages";
            EXPECT_EQ (laneOversampler.getOversamplingFactor(), juceOversampler.getOversamplingFactor());
        }
}

// JUCE's filters and oversampler stages set memories within 1e-8 of zero to zero at the end of every
// block, so the block size reaches the output: on this noise, 3.8 s in, a memory of one of "R"'s
// filters at 8x is in that window at a frame that ends a block of 50, 100 and 200 but not one of 512,
// and the difference rings on for 131,473 frames, at up to 1.5e-4. The plug-in must do the same.
TEST (BitIdentity, LongInputMatchesTheJuceChainWhereTheBlockSizeShows)
{
    const auto input = makePinkNoise (2, 20 * 48000, -18.0f, 7);

    ChainSettings chosen;
    chosen.colour = 1.0f;
    chosen.oversample = 3.0f;

    // The values as the plug-in's parameters round them, for the reference too.
    HalvekAudioProcessor rounding;
    chosen.applyTo (rounding);
    const auto settings = ChainSettings::of (rounding.engine);
    const auto referenceAt512 = throughReference (input, settings, 512);

    for (const auto blockSize : { 50, 100, 200 })
    {
        const auto expected = throughReference (input, settings, blockSize);
        EXPECT_TRUE (firstDifference (expected, referenceAt512).isNotEmpty()) << "block " << blockSize << " no longer shows the snap";

        HalvekAudioProcessor plugin;
        chosen.applyTo (plugin);
        plugin.prepareToPlay (48000.0, blockSize);
        juce::MidiBuffer midi;
        const auto actual = inBlocks (input, blockSize, [&] (juce::AudioBuffer<float>& block) { plugin.processBlock (block, midi); });

        EXPECT_EQ (firstDifference (actual, expected), juce::String()) << "block " << blockSize;
    }
}
