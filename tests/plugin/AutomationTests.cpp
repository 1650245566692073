// Automation as hosts send it, a new value at the start of each block: gains glide instead of
// stepping, colour and oversampling switches do not click, a glide that has landed leaves the
// samples a constant setting gives, and preparation starts at the values in force.

#include "AudioChecks.h"
#include "PlayInBlocks.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    // Refers to the ID string instead of copying it, so the string must outlive the row.
    struct Ramp
    {
        const juce::String& id;
        float from, to;
    };

    // Sets the values before prepareToPlay, so that playback begins at them instead of gliding
    // there from the defaults. Parameters missing from the map are left alone.
    void prepare (HalvekAudioProcessor& processor, double sampleRate, int blockSize, const std::map<juce::String, float>& values)
    {
        test::setPlain (processor, values);
        processor.prepareToPlay (sampleRate, blockSize);
    }
}

TEST (Automation, HostRampsOfOutputAndDriveGlideWithoutSteps)
{
    // In decibels between neighbouring samples. At 48 kHz a block of 8192 samples moves the ramp
    // by 24 * 8192 / 96000, about 2 dB; applied at once at the block's start, that would be a
    // hundred times this bound. Spread over a 20 ms glide of 960 samples, it is about 0.002 dB a
    // sample.
    constexpr float largestStep = 0.02f;
    const Ramp ramps[] = { { outputID, 0.0f, -24.0f }, { driveID, 0.0f, 24.0f } };

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto blockSize : { 1, 64, 512, 4096, 8192 })
            for (const auto& ramp : ramps)
            {
                HalvekAudioProcessor processor;
                prepare (processor, sampleRate, blockSize, { { ramp.id, ramp.from } });

                // Over two seconds, then held, as a host's automation lane moves it.
                const auto rampLength = 2.0 * sampleRate;
                auto buffer = test::steadySignal (static_cast<int> (rampLength + 0.5 * sampleRate));
                test::playInBlocks (processor, buffer, blockSize, [&] (int start)
                {
                    // The clamp holds the end value through the last half second. At 48 kHz, a
                    // block starting at sample 48000 is half way, which puts the output at -12 dB.
                    const auto progress = (float) juce::jmin (1.0, start / rampLength);
                    test::setPlain (processor.valueTreeState, ramp.id, ramp.from + progress * (ramp.to - ramp.from));
                });

                EXPECT_LE (test::largestStepInDecibels (buffer), largestStep)
                    << ramp.id << " at " << sampleRate << " Hz in blocks of " << blockSize;
            }
}

TEST (Automation, ColourAndOversampleSwitchesDoNotClick)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int half = 24064; // a block's start
    // Past the start, where the filters and oversamplers leave their cleared memories.
    constexpr int settled = 6000;

    struct Switch
    {
        const juce::String& id;
        int from, to;
        float colour;
    };

    // One row for each ordered pair of different choices: 4 * 3 = 12 for the colour, then 5 * 4 =
    // 20 for oversampling.
    std::vector<Switch> switches;
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            if (from != to)
                switches.push_back ({ colorID, from, to, 0.0f });
    // Colour stays at 1 in these rows, so oversampling is all that changes during playback.
    for (int from = 0; from < 5; ++from)
        for (int to = 0; to < 5; ++to)
            if (from != to)
                switches.push_back ({ oversampleID, from, to, 1.0f });

    for (const auto& change : switches)
    {
        HalvekAudioProcessor processor;
        prepare (processor, sampleRate, blockSize, { { colorID, change.colour }, { change.id, (float) change.from } });

        auto buffer = test::sineSignal (2 * half, sampleRate);
        // The callback below compares block starts with half for equality. If half lay inside a
        // block (it is 47 * 512), the switch would never happen and the test would pass without
        // one.
        static_assert (half % blockSize == 0);
        test::playInBlocks (processor, buffer, blockSize, [&] (int start)
        {
            if (start == half)
                test::setPlain (processor.valueTreeState, change.id, (float) change.to);
        });

        // The signal's own largest step, before the switch and after it.
        const auto own = juce::jmax (test::largestJump (buffer, settled, half), test::largestJump (buffer, 2 * half - 12000, 2 * half));
        // The reference leaves out samples 24064 to 36127, just after the switch, while this
        // search covers them, so a click there raises only the left side. Both settings count
        // towards the reference because either may have the steeper waveform.
        EXPECT_LE (test::largestJump (buffer, settled, 2 * half), 3.0f * own) << change.id << " " << change.from << " -> " << change.to;
    }
}

TEST (Automation, AChangeMidGlideTurnsBackFromWhereTheGlideStood)
{
    constexpr double sampleRate = 48000.0;
    // Both changes must fall on block starts: 960 is 10 blocks and 1440 is 15, which puts them 480
    // samples, or 10 ms, apart.
    constexpr int blockSize = 96;
    const auto values = std::map<juce::String, float> { { outputID, 0.0f } };

    HalvekAudioProcessor processor;
    prepare (processor, sampleRate, blockSize, values);

    // Down by 12 dB, and back up half way through that glide: 10 ms, the middle of its 20 ms.
    auto buffer = test::steadySignal (9600);
    test::playInBlocks (processor, buffer, blockSize, [&] (int start)
    {
        if (start == 960)
            test::setPlain (processor.valueTreeState, outputID, -12.0f);
        if (start == 1440)
            test::setPlain (processor.valueTreeState, outputID, 0.0f);
    });

    HalvekAudioProcessor constant;
    prepare (constant, sampleRate, blockSize, values);
    auto expected = test::steadySignal (9600);
    test::processInBlocks (constant, expected, blockSize);

    // The lowest sample against the unchanged level gives the deepest gain reached. Half of a 12
    // dB glide that is even in decibels is -6 dB. One even in linear gain would stand near 0.63,
    // or -4 dB, and one that ran on to its target would reach -12 dB; both fail.
    const auto lowest = juce::Decibels::gainToDecibels (buffer.findMinMax (0, 0, 9600).getStart() / expected.getSample (0, 0));
    EXPECT_NEAR (lowest, -6.0f, 0.5f) << "the glide did not turn back half way down";
    EXPECT_LE (test::largestStepInDecibels (buffer), 0.02f);

    // Landed, the gain is the constant setting's to the bit.
    juce::AudioBuffer<float> landed (buffer.getArrayOfWritePointers(), 2, 4800, 4800);
    // These buffers refer to the second halves of the originals without copying them. The last
    // change comes at sample 1440 and its glide takes at most 960 more, so it has landed well
    // before sample 4800.
    juce::AudioBuffer<float> same (expected.getArrayOfWritePointers(), 2, 4800, 4800);
    EXPECT_TRUE (test::bitIdentical (landed, same));
}

TEST (Automation, TheFirstBlockAfterPreparationPlaysTheValuesInForce)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    // Each of these differs from its counterpart in inForce, so a glide or fade still running from
    // them would alter the first samples.
    const std::map<juce::String, float> earlier { { inputID, 3.0f }, { driveID, 0.0f }, { colorID, 0.0f }, { oversampleID, 0.0f }, { outputID, 0.0f } };
    const std::map<juce::String, float> inForce { { inputID, -3.0f }, { driveID, 12.0f }, { textureID, 80.0f }, { colorID, 1.0f },
                                                  { oversampleID, 2.0f }, { mixID, 70.0f }, { outputID, -12.0f } };

    // The reference: a processor that has never held or played any other values.
    HalvekAudioProcessor fresh;
    prepare (fresh, sampleRate, blockSize, inForce);
    auto expected = test::makeSignal (2, 4800);
    test::processInBlocks (fresh, expected, blockSize);

    struct Case
    {
        const char* what;
        std::function<void (HalvekAudioProcessor&)> arrange;
    };

    // The first case also leaves played audio in the processor's memories, which the second
    // preparation must clear. In the second case nothing has played yet, so the new values must
    // apply at once, without a glide.
    const Case cases[] = {
        { "set after playing other values, then prepared again", [&] (HalvekAudioProcessor& processor)
          {
              prepare (processor, sampleRate, blockSize, earlier);
              auto other = test::makeSignal (2, 4800);
              test::processInBlocks (processor, other, blockSize);
              prepare (processor, sampleRate, blockSize, inForce);
          } },
        { "set between preparation and the first block", [&] (HalvekAudioProcessor& processor)
          {
              prepare (processor, sampleRate, blockSize, earlier);
              test::setPlain (processor, inForce);
          } },
    };

    for (const auto& [what, arrange] : cases)
    {
        HalvekAudioProcessor processor;
        arrange (processor);
        auto actual = test::makeSignal (2, 4800);
        test::processInBlocks (processor, actual, blockSize);
        EXPECT_TRUE (test::bitIdentical (actual, expected)) << what;
    }
}

TEST (Automation, ThousandsOfSwitchesASecondStayFiniteAndWithoutClicks)
{
    constexpr double sampleRate = 48000.0;
    // At 16 samples a block, settings change 3000 times a second, so a 20 ms output glide is
    // redirected long before it can land.
    constexpr int blockSize = 16;

    HalvekAudioProcessor processor;
    prepare (processor, sampleRate, blockSize, { { colorID, 0.0f } });

    // The fixed seed repeats the same switches on every run.
    juce::Random random (11);
    auto buffer = test::sineSignal (48000, sampleRate);
    test::playInBlocks (processor, buffer, blockSize, [&] (int start)
    {
        // The first 375 blocks play without switches and supply the reference for the jump check
        // at the end.
        if (start < 6000)
            return;
        test::setPlain (processor.valueTreeState, colorID, (float) random.nextInt (4));
        test::setPlain (processor.valueTreeState, oversampleID, (float) random.nextInt (5));
        test::setPlain (processor.valueTreeState, outputID, random.nextFloat() * -6.0f);
    });

    // Checked before the jumps, because a NaN fails every comparison and a search for the largest
    // jump could pass over it.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "sample " << i;

    // Measured from sample 1000, past the start-up, to 6000, where the switching begins.
    const auto own = test::largestJump (buffer, 1000, 6000);
    EXPECT_LE (test::largestJump (buffer, 1000, buffer.getNumSamples()), 3.0f * own);
}
