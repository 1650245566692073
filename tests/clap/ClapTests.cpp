// The built CLAP on its own, as a host written on the CLAP headers alone drives it (ClapHost): its
// descriptor and parameters, its latency as Oversample changes, events at their sample, hostile
// events and states, instances by the hundred. Linux and Windows (under Wine) alike; the CLAP's
// file is CORVANE_CLAP_FILE. The processor in-process gives what the facts and latencies should be.

#include "AudioChecks.h"
#include "ClapHost.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maximumBlockSize = 256;
    const std::string pluginId = "audio.halvek.corvane-mastering-tape-saturator";

    // The ids hosts keep in their projects (a saved Bitwig project refers to them): they must never change.
    const std::pair<const char*, clap_id> pinnedIds[] { { "Input", 0x05fb57ca }, { "Drive", 0x05b6998a }, { "Texture", 0xab7dd51b },
                                                         { "Color", 0x05a72f63 }, { "Oversample", 0x9787c37e }, { "Mix", 0x0001a65c },
                                                         { "Output", 0xc4111901 } };

    std::unique_ptr<ClapInstance> makeInstance()
    {
        const auto* file = std::getenv ("CORVANE_CLAP_FILE");

        if (file == nullptr)
        {
            ADD_FAILURE() << "CORVANE_CLAP_FILE names no CLAP";
            return nullptr;
        }

        std::string error;
        auto instance = ClapInstance::create (file, pluginId, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    void activate (ClapInstance& instance)
    {
        ASSERT_TRUE (instance.activate (sampleRate, (uint32_t) maximumBlockSize));
    }

    // What the processor reports at the choice.
    int latencyOf (int choice)
    {
        HalvekAudioProcessor processor;
        processor.valueTreeState.getParameter (oversampleID)->setValueNotifyingHost ((float) choice / 4.0f);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
        return processor.getLatencySamples();
    }
}

TEST (Clap, ShowsTheSevenParametersInTheirOwnRangesUnderIdsThatNeverChange)
{
    const auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->parameterCount(), std::size (parameterTable));

    for (uint32_t i = 0; i < instance->parameterCount(); ++i)
    {
        const auto& facts = parameterTable[i];
        SCOPED_TRACE (facts.name);
        const auto info = instance->parameterInfo (i);
        ASSERT_TRUE (info.has_value());

        EXPECT_EQ (juce::String (info->name), juce::String (facts.name));
        EXPECT_EQ (info->id, pinnedIds[i].second);
        EXPECT_EQ (info->min_value, facts.start);
        EXPECT_EQ (info->max_value, facts.end);
        EXPECT_EQ (info->default_value, facts.defaultValue);
        EXPECT_EQ ((info->flags & CLAP_PARAM_IS_STEPPED) != 0, facts.isChoice());
        EXPECT_NE (info->flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
    }
}

TEST (Clap, DescribesItselfAsAStereoAndMonoMasteringEffect)
{
    const auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    const auto& descriptor = instance->descriptor();

    EXPECT_STREQ (descriptor.id, pluginId.c_str());
    EXPECT_STREQ (descriptor.name, "Corvane Mastering Tape Saturator");
    EXPECT_STREQ (descriptor.vendor, "Halvek");
    EXPECT_STREQ (descriptor.version, "1.0.0");

    std::vector<std::string> features;
    for (auto* feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "mastering", "distortion", "stereo", "mono" }));
}

TEST (Clap, AnOversampleChangeAsksForARestartAndReportsTheNewLatency)
{
    const auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    activate (*instance);
    const auto oversample = instance->parameterId ("Oversample");
    ASSERT_TRUE (oversample.has_value());
    EXPECT_EQ (instance->latency(), 0u);

    // Each step changes the latency (4x and 16x have the same).
    for (const auto choice : { 1, 2, 0 })
    {
        SCOPED_TRACE (choice);
        juce::AudioBuffer<float> audio (2, maximumBlockSize);
        audio.clear();
        float* channels[] { audio.getWritePointer (0), audio.getWritePointer (1) };
        instance->process (channels, 2, (uint32_t) maximumBlockSize, { { *oversample, (double) choice } });

        // The plug-in tells the message thread, which asks the host for a restart.
        bool asked = false;
        for (int turn = 0; turn < 200 && ! asked; ++turn)
        {
            instance->idle();
            asked = instance->takeRestartRequest();
            juce::Thread::sleep (5);
        }

        EXPECT_TRUE (asked);
        instance->deactivate();
        activate (*instance);
        EXPECT_TRUE (instance->takeLatencyChange());
        EXPECT_EQ (instance->latency(), (uint32_t) latencyOf (choice));
    }
}

// The wrapper splits the block where an event falls (to within 32 samples), so a change takes
// effect near its sample, not at the block's start; without events nothing is split.
TEST (Clap, AnEventTakesEffectAtItsSampleNotTheBlocksStart)
{
    constexpr uint32_t blockSize = 256, eventTime = 160;
    const auto play = [] (std::vector<ClapInstance::ParameterEvent> events)
    {
        auto audio = test::sineSignal ((int) blockSize, sampleRate, 440.0);
        const auto instance = makeInstance();

        if (instance != nullptr && instance->activate (sampleRate, blockSize))
        {
            float* channels[] { audio.getWritePointer (0), audio.getWritePointer (1) };
            instance->process (channels, 2, blockSize, events);
        }

        return audio;
    };

    const auto constant = play ({});
    const auto probe = makeInstance();
    ASSERT_NE (probe, nullptr);
    const auto output = probe->parameterId ("Output");
    ASSERT_TRUE (output.has_value());
    const auto changed = play ({ { *output, -24.0, eventTime } });

    const auto firstDifference = [&]
    {
        for (int i = 0; i < (int) blockSize; ++i)
            if (changed.getSample (0, i) != constant.getSample (0, i))
                return i;

        return (int) blockSize;
    }();

    EXPECT_GE (firstDifference, (int) eventTime - 32);
    EXPECT_LE (firstDifference, (int) eventTime + 32);
}

TEST (Clap, HostileEventsAndStatesNeverCrashOrMakeNaN)
{
    const auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    activate (*instance);

    std::vector<clap_id> ids;
    for (uint32_t i = 0; i < instance->parameterCount(); ++i)
        ids.push_back (instance->parameterInfo (i)->id);

    // A thousand events a block: out of range, NaN, infinities and ids that do not exist.
    juce::Random random (5);
    const double specials[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), -1.0e9, 1.0e9 };
    auto audio = test::sineSignal (maximumBlockSize * 40, sampleRate, 440.0);

    for (int start = 0; start < audio.getNumSamples(); start += maximumBlockSize)
    {
        std::vector<ClapInstance::ParameterEvent> events;
        for (uint32_t time = 0; events.size() < 1000; time = (time + 1) % (uint32_t) maximumBlockSize)
        {
            const auto id = random.nextInt (8) == 0 ? (clap_id) random.nextInt() : ids[(size_t) random.nextInt ((int) ids.size())];
            const auto value = random.nextInt (3) == 0 ? specials[random.nextInt ((int) std::size (specials))] : 200.0 * random.nextDouble() - 100.0;
            events.push_back ({ id, value, time });
        }

        std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        float* channels[] { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
        EXPECT_NE (instance->process (channels, 2, (uint32_t) maximumBlockSize, events), CLAP_PROCESS_ERROR);
    }

    EXPECT_TRUE (test::allFinite (audio));

    // Zero frames, then states that are cut short, empty or not ours: ignored (the wrapper answers
    // true whatever the processor did with them), and the values stay.
    float* none[] { audio.getWritePointer (0), audio.getWritePointer (1) };
    instance->process (none, 2, 0, {});

    const auto before = instance->saveState();
    ASSERT_TRUE (before.has_value());
    auto truncated = *before;
    truncated.resize (truncated.size() / 2);
    const std::vector<uint8_t> foreign { 'C', 'c', 'O', 'n', 'F', 'x', 'V', 'e', 0, 0, 0, 1 };

    for (const auto& bytes : { truncated, foreign, std::vector<uint8_t> {} })
    {
        instance->loadState (bytes);
        instance->loadState (bytes);
        EXPECT_EQ (instance->saveState(), before);
    }
}

TEST (Clap, FiveHundredInstancesComeAndGo)
{
    for (int i = 0; i < 500; ++i)
    {
        const auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);

        if (i % 50 == 0)
        {
            activate (*instance);
            juce::AudioBuffer<float> audio (2, 64);
            audio.clear();
            float* channels[] { audio.getWritePointer (0), audio.getWritePointer (1) };
            EXPECT_NE (instance->process (channels, 2, 64, {}), CLAP_PROCESS_ERROR);
        }
    }
}

