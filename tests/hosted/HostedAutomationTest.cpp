// Automation as a DAW sends it through the VST3 and LV2 wrappers, a new value at each block:
// Output glides without zipper, Color and Oversample switch without a click.

#include "AudioChecks.h"
#include "PlayInBlocks.h"
#include "HostTestSetup.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;
}

class HostedAutomation : public ::testing::TestWithParam<juce::String>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadPrepared (int blockSize)
    {
        auto plugin = HostTestSetup::load (GetParam(), sampleRate, blockSize);

        if (plugin != nullptr)
            plugin->prepareToPlay (sampleRate, blockSize);

        return plugin;
    }
};

// Output from 0 to -24 dB over 2 s, at REAPER's and Bitwig's large buffers.
TEST_P (HostedAutomation, AnOutputFadeHasNoZipper)
{
    constexpr int blockSize = 4096;
    const auto plugin = loadPrepared (blockSize);
    ASSERT_NE (plugin, nullptr);
    auto* output = findParameter (*plugin, "Output");
    ASSERT_NE (output, nullptr);

    // The range is -24 to +24 dB: 0.5 is 0 dB, 0 is -24 dB.
    output->setValueNotifyingHost (0.5f);
    settle (*plugin);

    const auto rampLength = 2.0 * sampleRate;
    auto audio = test::steadySignal ((int) (2.5 * sampleRate));
    test::playInBlocks (*plugin, audio, blockSize, [&] (int start) { output->setValueNotifyingHost (0.5f - 0.5f * (float) juce::jmin (1.0, start / rampLength)); });

    EXPECT_LE (test::largestStepInDecibels (audio), 0.02f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (audio.getSample (0, audio.getNumSamples() - 1) / audio.getSample (0, 0)), -24.0f, 0.01f)
        << "the fade did not reach the host's value";
}

// N, R, S, O, then OFF, 2x ... 16x, while a 100 Hz sine plays, in blocks of 512.
TEST_P (HostedAutomation, ColorAndOversampleSwitchesDoNotClick)
{
    constexpr int blockSize = 512;
    constexpr int blocksPerStep = 24;
    const auto plugin = loadPrepared (blockSize);
    ASSERT_NE (plugin, nullptr);

    struct Step { const char* name; float value; };
    const Step steps[] { { "Color", 1.0f / 3.0f }, { "Color", 2.0f / 3.0f }, { "Color", 1.0f }, { "Color", 0.0f },
                         { "Oversample", 0.25f }, { "Oversample", 0.5f }, { "Oversample", 0.75f }, { "Oversample", 1.0f } };

    const auto stepLength = blocksPerStep * blockSize;
    auto audio = test::sineSignal ((int) std::size (steps) * stepLength + stepLength, sampleRate);
    test::playInBlocks (*plugin, audio, blockSize, [&] (int start)
    {
        if (start % stepLength == 0 && start / stepLength >= 1)
            if (auto* parameter = findParameter (*plugin, steps[start / stepLength - 1].name))
                parameter->setValueNotifyingHost (steps[start / stepLength - 1].value);
    });

    // Past the start, where the filters leave their cleared memories.
    const auto settled = stepLength / 2;
    const auto own = test::largestJump (audio, settled, stepLength);
    EXPECT_LE (test::largestJump (audio, settled, audio.getNumSamples()), 3.0f * own);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedAutomation, ::testing::Values (juce::String ("VST3"), juce::String ("LV2")),
                          [] (const auto& test) { return test.param.toStdString(); });
