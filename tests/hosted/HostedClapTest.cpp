// The built CLAP as a host written on the CLAP headers alone drives it (ClapHost): its descriptor,
// its parameters against the VST3's, its renders and state bytes against the processor in-process,
// its latency as Oversample changes, and hostile events and states.

#include "AudioChecks.h"
#include "ClapHost.h"
#include "HostTestSetup.h"
#include "Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using HostTestSetup::reference;

    const std::string pluginId = "audio.halvek.corvane-mastering-tape-saturator";

    // The ids hosts keep in their projects (a saved Bitwig project refers to them): they must never change.
    const std::pair<const char*, clap_id> pinnedIds[] { { "Input", 0x05fb57ca }, { "Drive", 0x05b6998a }, { "Texture", 0xab7dd51b },
                                                         { "Color", 0x05a72f63 }, { "Oversample", 0x9787c37e }, { "Mix", 0x0001a65c },
                                                         { "Output", 0xc4111901 } };

    std::unique_ptr<ClapInstance> makeInstance()
    {
        if (HostTestSetup::clapFile.empty())
        {
            ADD_FAILURE() << "usage: --clap <file>";
            return nullptr;
        }

        std::string error;
        auto instance = ClapInstance::create (HostTestSetup::clapFile, pluginId, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    std::optional<clap_id> idOf (const ClapInstance& instance, const juce::String& name)
    {
        for (uint32_t i = 0; i < instance.parameterCount(); ++i)
            if (const auto info = instance.parameterInfo (i); info && name == info->name)
                return info->id;

        return std::nullopt;
    }

    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const uint8_t*> (block.getData());
        return { data, data + block.getSize() };
    }

    // The case's settings as the plain values of parameter events.
    std::vector<ClapInstance::ParameterEvent> eventsFor (const ClapInstance& instance, const Reference::Case& item)
    {
        std::vector<ClapInstance::ParameterEvent> events;

        for (const auto& value : item.normalisedValues)
            if (const auto facts = std::find_if (std::begin (parameterTable), std::end (parameterTable),
                                                 [&] (const ParameterFacts& f) { return value.name.toString() == f.name; });
                facts != std::end (parameterTable))
                if (const auto id = idOf (instance, facts->name))
                    events.push_back ({ *id, facts->start + (double) value.value * (facts->end - facts->start) });

        return events;
    }

    // The whole buffer in the reference's block lengths; false when a call did not succeed.
    bool processInBlocks (ClapInstance& instance, juce::AudioBuffer<float>& audio, std::vector<ClapInstance::ParameterEvent> firstEvents = {})
    {
        int start = 0;

        for (const auto length : reference.blockLengths)
        {
            float* channels[] { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
            const auto status = instance.process (channels, 2, (uint32_t) length, std::exchange (firstEvents, {}));
            start += length;

            if (status == CLAP_PROCESS_ERROR)
                return false;
        }

        return true;
    }

    void activate (ClapInstance& instance)
    {
        ASSERT_TRUE (instance.activate (reference.sampleRate, (uint32_t) reference.maximumBlockSize));
    }
}

TEST (HostedClap, DescribesItselfAsAStereoAndMonoMasteringEffect)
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

TEST (HostedClap, ShowsTheSevenParametersAsTheVst3DoesUnderIdsThatNeverChange)
{
    const auto instance = makeInstance();
    const auto vst3 = HostTestSetup::load ("VST3", reference.sampleRate, reference.maximumBlockSize);
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (vst3, nullptr);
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

        auto* vst3Parameter = findParameter (*vst3, facts.name);
        ASSERT_NE (vst3Parameter, nullptr);

        for (const auto normalised : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f })
        {
            const auto plain = facts.start + normalised * (facts.end - facts.start);
            const auto vst3Text = vst3Parameter->getText (normalised, 100);
            EXPECT_EQ (instance->valueToText (info->id, plain).value_or ("(none)"), vst3Text.toStdString()) << "at " << plain;

            const auto back = instance->textToValue (info->id, vst3Text.toStdString());
            ASSERT_TRUE (back.has_value()) << vst3Text;
            EXPECT_NEAR (*back, facts.start + vst3Parameter->getValueForText (vst3Text) * (facts.end - facts.start), 1.0e-4) << vst3Text;
        }
    }
}

TEST (HostedClap, RendersAndSavesTheProcessorsBitsAndBytes)
{
    ASSERT_FALSE (reference.cases.empty());

    for (const auto& item : reference.cases)
    {
        SCOPED_TRACE (item.name);
        const auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);
        instance->flush (eventsFor (*instance, item));
        activate (*instance);

        const auto choice = (size_t) std::lround (item.normalisedValues["Oversample"].operator double() * 4.0);
        EXPECT_EQ (instance->latency(), (uint32_t) reference.latencies.at (choice));

        juce::AudioBuffer<float> audio;
        audio.makeCopyOf (item.input);
        ASSERT_TRUE (processInBlocks (*instance, audio));
        HostTestSetup::expectSameSamples (audio, item.output);

        EXPECT_EQ (instance->saveState(), bytesOf (item.state));
    }
}

TEST (HostedClap, AFactoryPresetsStateRendersAsTheProcessorRendersThePreset)
{
    ASSERT_FALSE (reference.presets.empty());
    const auto& preset = reference.presets.front();
    const auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->loadState (bytesOf (preset.state)));
    activate (*instance);

    juce::AudioBuffer<float> audio;
    audio.makeCopyOf (preset.input);
    ASSERT_TRUE (processInBlocks (*instance, audio));
    HostTestSetup::expectSameSamples (audio, preset.output);
}

TEST (HostedClap, StateTravelsBetweenClapAndVst3BothWays)
{
    const auto& item = reference.cases.back();
    const auto clap = makeInstance();
    const auto vst3 = HostTestSetup::load ("VST3", reference.sampleRate, reference.maximumBlockSize);
    ASSERT_NE (clap, nullptr);
    ASSERT_NE (vst3, nullptr);

    // CLAP to VST3: the VST3 keeps the block inside its own state.
    clap->flush (eventsFor (*clap, item));
    const auto saved = clap->saveState();
    ASSERT_TRUE (saved.has_value());
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (saved->data(), saved->size()).toBase64Encoding());
    juce::MemoryBlock vst3State;
    juce::AudioProcessor::copyXmlToBinary (xml, vst3State);
    vst3->setStateInformation (vst3State.getData(), (int) vst3State.getSize());
    settle (*vst3);

    for (const auto& value : item.normalisedValues)
        if (auto* parameter = findParameter (*vst3, value.name.toString()))
            EXPECT_NEAR (parameter->getValue(), (float) value.value, 1.0e-6f) << value.name.toString();

    // And the processor's block (what the renderer's --save-state writes) into a fresh CLAP.
    const auto fresh = makeInstance();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (fresh->loadState (bytesOf (item.state)));
    for (const auto& event : eventsFor (*fresh, item))
        EXPECT_NEAR (fresh->parameterValue (event.id).value_or (-1000.0), event.value, 1.0e-4);
}

TEST (HostedClap, AnOversampleChangeAsksForARestartAndReportsTheNewLatency)
{
    const auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    activate (*instance);
    const auto oversample = idOf (*instance, "Oversample");
    ASSERT_TRUE (oversample.has_value());
    EXPECT_EQ (instance->latency(), 0u);

    // Each step changes the latency (4x and 16x have the same).
    for (const auto choice : { 1, 2, 0 })
    {
        SCOPED_TRACE (choice);
        juce::AudioBuffer<float> audio (2, reference.maximumBlockSize);
        audio.clear();
        float* channels[] { audio.getWritePointer (0), audio.getWritePointer (1) };
        instance->process (channels, 2, (uint32_t) reference.maximumBlockSize, { { *oversample, (double) choice } });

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
        EXPECT_EQ (instance->latency(), (uint32_t) reference.latencies.at ((size_t) choice));
    }
}

// The wrapper splits the block where an event falls (to within 32 samples), so a change takes
// effect near its sample, not at the block's start; without events nothing is split.
TEST (HostedClap, AnEventTakesEffectAtItsSampleNotTheBlocksStart)
{
    constexpr uint32_t blockSize = 256, eventTime = 160;
    const auto play = [] (std::vector<ClapInstance::ParameterEvent> events)
    {
        auto audio = test::sineSignal ((int) blockSize, reference.sampleRate, 440.0);
        const auto instance = makeInstance();

        if (instance != nullptr && instance->activate (reference.sampleRate, blockSize))
        {
            float* channels[] { audio.getWritePointer (0), audio.getWritePointer (1) };
            instance->process (channels, 2, blockSize, events);
        }

        return audio;
    };

    const auto constant = play ({});
    const auto probe = makeInstance();
    ASSERT_NE (probe, nullptr);
    const auto output = idOf (*probe, "Output");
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

TEST (HostedClap, HostileEventsAndStatesNeverCrashOrMakeNaN)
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
    auto audio = test::sineSignal (reference.maximumBlockSize * 40, reference.sampleRate, 440.0);

    for (int start = 0; start < audio.getNumSamples(); start += reference.maximumBlockSize)
    {
        std::vector<ClapInstance::ParameterEvent> events;
        for (uint32_t time = 0; events.size() < 1000; time = (time + 1) % (uint32_t) reference.maximumBlockSize)
        {
            const auto id = random.nextInt (8) == 0 ? (clap_id) random.nextInt() : ids[(size_t) random.nextInt ((int) ids.size())];
            const auto value = random.nextInt (3) == 0 ? specials[random.nextInt ((int) std::size (specials))] : 200.0 * random.nextDouble() - 100.0;
            events.push_back ({ id, value, time });
        }

        std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        float* channels[] { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
        EXPECT_NE (instance->process (channels, 2, (uint32_t) reference.maximumBlockSize, events), CLAP_PROCESS_ERROR);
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

TEST (HostedClap, FiveHundredInstancesComeAndGo)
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
