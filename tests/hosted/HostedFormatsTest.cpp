// The built VST3 and LV2, loaded through JUCE's hosting as a DAW loads them: what the host sees,
// what it hears, and what it keeps in its projects.

#include "AudioChecks.h"
#include "HostTestSetup.h"
#include "Parameters.h"
#include "PlayInBlocks.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace
{
    using HostTestSetup::host;
    using HostTestSetup::reference;
    using HostTestSetup::expectSameSamples;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    // What the host should show of each parameter, beside the plug-in's own facts.
    struct ExpectedParameter
    {
        const ParameterFacts& facts;
        const char* defaultText, *startText, *endText;
        float otherValue;                         // normalised, away from the default
    };

    const ExpectedParameter expectedParameters[] {
        { parameterTable[0], "0",      "-24.00", "24.00",  0.25f },
        { parameterTable[1], "0",      "0",      "24.00",  0.5f },
        { parameterTable[2], "50.00",  "0",      "100.00", 0.3f },
        { parameterTable[3], "N",      "N",      "O",      2.0f / 3.0f },
        { parameterTable[4], "OFF",    "OFF",    "16x",    0.5f },
        { parameterTable[5], "100.00", "0",      "100.00", 0.7f },
        { parameterTable[6], "0",      "-24.00", "24.00",  0.75f },
    };

    constexpr float oversampleTwoTimes = 0.25f; // normalised "2x" of the range 0..4
    constexpr float oversampleOff = 0.0f;

    // An LV2 tells its latency through an output port that it writes while it runs, so the host
    // learns of a change only with the blocks that follow it.
    bool playUntilLatencyIs (juce::AudioPluginInstance& plugin, int latency)
    {
        return runMessageLoopUntil ([&] { settle (plugin); return plugin.getLatencySamples() == latency; });
    }

    std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;

        for (const auto& expected : expectedParameters)
            if (auto* parameter = findParameter (plugin, expected.facts.name))
                values.push_back (parameter->getValue());

        return values;
    }

    // The plug-in's state block framing: magic, length field, text, terminating zero.
    juce::MemoryBlock framedText (const juce::String& text, std::optional<int> lengthField = {})
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream stream (block, false);
        stream.writeInt (0x21324356);
        stream.writeInt (lengthField.value_or ((int) text.getNumBytesAsUTF8()));
        stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        stream.writeByte (0);
        stream.flush();
        return block;
    }

    const juce::String header = R"(<?xml version="1.0" encoding="UTF-8"?> )";

    // A whole valid state text: every parameter at its other value, except Drive at 3 dB.
    juce::String driveAtThree()
    {
        juce::String text = header + "<PARAMETERS>";

        for (const auto& p : expectedParameters)
        {
            const auto value = juce::String (p.facts.id) == "drive" ? 3.0f : p.facts.start + p.otherValue * (p.facts.end - p.facts.start);
            text << "<PARAM id=\"" << p.facts.id << "\" value=\"" << value << "\"/>";
        }

        return text + "</PARAMETERS>";
    }

    // Wraps a block for the plug-in in the state a host keeps for this format, so it reaches the
    // plug-in's setStateInformation through the wrapper.
    juce::MemoryBlock inFormatState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginBlock)
    {
        juce::MemoryBlock state;

        if (plugin.getPluginDescription().pluginFormatName == "VST3")
        {
            juce::XmlElement xml ("VST3PluginState");
            xml.createNewChildElement ("IComponent")->addTextElement (pluginBlock.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (xml, state);
            return state;
        }

        // LV2 keeps the block base64-encoded in a Turtle literal of the plug-in's own state key.
        plugin.getStateInformation (state);
        auto turtle = state.toString();
        const auto key = turtle.indexOf ("StateString>");
        const auto open = turtle.indexOfChar (key, '"');
        const auto close = turtle.indexOfChar (open + 1, '"');
        turtle = turtle.replaceSection (open + 1, close - open - 1, pluginBlock.toBase64Encoding());
        return { turtle.toRawUTF8(), turtle.getNumBytesAsUTF8() };
    }
}

class HostedFormat : public ::testing::TestWithParam<juce::String>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = sampleRate, int maximumBlockSize = blockSize)
    {
        return HostTestSetup::load (GetParam(), rate, maximumBlockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
    {
        auto plugin = load();

        if (plugin != nullptr)
            plugin->prepareToPlay (sampleRate, blockSize);

        return plugin;
    }

    static void setOtherValues (juce::AudioPluginInstance& plugin)
    {
        for (const auto& expected : expectedParameters)
            if (auto* parameter = findParameter (plugin, expected.facts.name))
                parameter->setValueNotifyingHost (expected.otherValue);
    }
};

TEST_P (HostedFormat, PresentsTheProcessorsNameProgramAndParameters)
{
    const auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Corvane Mastering Tape Saturator");
    // The plug-in answers one program; an LV2 host lists the bundle's presets as programs instead.
    if (GetParam() == "VST3")
    {
        EXPECT_EQ (programNames (*plugin), juce::StringArray ("Untitled"));
    }
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_NE (plugin->getBypassParameter(), nullptr);

    juce::StringArray names, expectedNames;

    for (auto* parameter : pluginParameters (*plugin))
        names.add (parameter->getName (100));

    for (const auto& expected : expectedParameters)
        expectedNames.add (expected.facts.name);

    // VST3 keeps the plug-in's parameter order; LV2 gives its parameters none, and hosts sort them.
    if (GetParam() != "VST3")
        names.sort (false), expectedNames.sort (false);

    EXPECT_EQ (names, expectedNames);

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.facts.name);
        auto* parameter = findParameter (*plugin, expected.facts.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());

        if (GetParam() == "VST3")
        {
            // VST3 asks the plug-in for every text, so its own text rules reach the host.
            EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
            EXPECT_EQ (parameter->getText (0.0f, 100), expected.startText);
            EXPECT_EQ (parameter->getText (1.0f, 100), expected.endText);

            // The modes come in steps, one a mode, so generic views offer the modes and no slider.
            const auto& modes = expected.facts.choiceNames;
            const auto numModes = (int) std::count_if (modes.begin(), modes.end(), [] (const char* mode) { return mode != nullptr; });
            EXPECT_EQ (parameter->isDiscrete(), expected.facts.isChoice());
            EXPECT_EQ (parameter->getNumSteps(), expected.facts.isChoice() ? numModes : juce::AudioProcessor::getDefaultNumParameterSteps());
        }
        else
        {
            // LV2 carries ranges and defaults only; the host prints plain values itself.
            EXPECT_FLOAT_EQ (parameter->getCurrentValueAsText().getFloatValue(), expected.facts.defaultValue);
            EXPECT_FLOAT_EQ (parameter->getText (0.0f, 100).getFloatValue(), expected.facts.start);
            EXPECT_FLOAT_EQ (parameter->getText (1.0f, 100).getFloatValue(), expected.facts.end);
        }
    }
}

TEST_P (HostedFormat, ReportsTheLatencyOfTheOversamplingChoiceInUse)
{
    const auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* oversample = findParameter (*plugin, "Oversample");
    ASSERT_NE (oversample, nullptr);
    ASSERT_EQ (reference.latencies.size(), 5u);
    ASSERT_GT (reference.latencies[1], 0);

    // A choice in place when the host prepares the plug-in.
    struct Step { const char* choice; float value; int latency; };
    const Step steps[] { { "2x", oversampleTwoTimes, reference.latencies[1] },
                         { "OFF", oversampleOff, 0 },
                         { "2x again", oversampleTwoTimes, reference.latencies[1] } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.choice);
        oversample->setValueNotifyingHost (step.value);
        settle (*plugin);
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
        EXPECT_TRUE (playUntilLatencyIs (*plugin, step.latency)) << "reports " << plugin->getLatencySamples();
    }

    // Then, prepared once, each change reaching the plug-in with the audio, as automation does.
    for (const auto choice : { 1, 2, 3, 4, 0 })
    {
        SCOPED_TRACE (choice);
        oversample->setValueNotifyingHost ((float) choice / 4.0f);
        EXPECT_TRUE (playUntilLatencyIs (*plugin, reference.latencies[(size_t) choice])) << "reports " << plugin->getLatencySamples();
    }
}

// With the host's bypass on, the audio leaves as late as the latency the host compensates for, so a
// bypassed track stays in time with the rest of the mix; switched either way between blocks.
TEST_P (HostedFormat, BypassDelaysTheAudioByTheReportedLatencyAtEveryOversampling)
{
    const auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);
    auto* oversample = findParameter (*plugin, "Oversample");
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (oversample, nullptr);
    ASSERT_NE (bypass, nullptr);
    ASSERT_EQ (reference.latencies.size(), 5u);

    const bool bypassedBlocks[] { false, true, true, false, true };
    const auto input = test::makeSignal (2, (int) std::size (bypassedBlocks) * blockSize);

    for (int choice = 0; choice <= 4; ++choice)
    {
        SCOPED_TRACE ("choice " + juce::String (choice));
        bypass->setValueNotifyingHost (0.0f);
        oversample->setValueNotifyingHost ((float) choice / 4.0f);
        ASSERT_TRUE (playUntilLatencyIs (*plugin, reference.latencies[(size_t) choice])) << "reports " << plugin->getLatencySamples();
        const auto latency = plugin->getLatencySamples();

        juce::AudioBuffer<float> audio;
        audio.makeCopyOf (input);
        test::playInBlocks (*plugin, audio, blockSize,
                            [&] (int start) { bypass->setValueNotifyingHost (bypassedBlocks[start / blockSize] ? 1.0f : 0.0f); });

        int mismatches = 0;

        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; bypassedBlocks[i / blockSize] && channel < 2; ++channel)
                mismatches += audio.getSample (channel, i) == input.getSample (channel, i - latency) ? 0 : 1;

        EXPECT_EQ (mismatches, 0) << "bypassed samples out of place at a latency of " << latency;
    }
}

TEST_P (HostedFormat, ProcessesLikeTheProcessorInProcess)
{
    ASSERT_FALSE (reference.cases.empty());

    for (const auto& item : reference.cases)
    {
        SCOPED_TRACE (item.name);
        ASSERT_EQ (item.input.getNumChannels(), 2);
        ASSERT_GT (item.input.getNumSamples(), 0);
        const auto plugin = load (reference.sampleRate, reference.maximumBlockSize);
        ASSERT_NE (plugin, nullptr);

        for (const auto& value : item.normalisedValues)
        {
            auto* parameter = findParameter (*plugin, value.name.toString());
            ASSERT_NE (parameter, nullptr) << value.name.toString();
            parameter->setValueNotifyingHost ((float) value.value);
        }

        plugin->prepareToPlay (reference.sampleRate, reference.maximumBlockSize);

        juce::AudioBuffer<float> audio;
        audio.makeCopyOf (item.input);
        Reference::processInBlocks (*plugin, audio, reference.blockLengths);
        expectSameSamples (audio, item.output);
    }
}

TEST_P (HostedFormat, StateRestoresAllSevenValuesIntoAFreshInstance)
{
    const auto original = loadPrepared();
    ASSERT_NE (original, nullptr);
    setOtherValues (*original);
    settle (*original);

    juce::MemoryBlock state;
    original->getStateInformation (state);

    const auto restored = loadPrepared();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored);

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.facts.name);
        auto* parameter = findParameter (*restored, expected.facts.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->getValue(), expected.otherValue, 1.0e-5f);
    }
}

TEST_P (HostedFormat, GarbageStateChangesNothingAndProcessingGoesOn)
{
    // driveAfter: the one value a block that the plug-in accepts changes (normalised 3 dB).
    struct Garbage { const char* name; juce::MemoryBlock block; bool inFormatState; std::optional<float> driveAfter; };

    juce::Random random (42);
    juce::MemoryBlock noise (300);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // The first row proves that a block given this way does reach the plug-in; the last one is
    // not even the host's own state for the format.
    const Garbage rows[] {
        { "a valid block, for contrast", framedText (driveAtThree()), true, 3.0f / 24.0f },
        { "random bytes", noise, true, {} },
        { "cut-off text", framedText (driveAtThree().dropLastCharacters (20)), true, {} },
        { "negative length", framedText (driveAtThree(), -5), true, {} },
        { "empty text", framedText ({}), true, {} },
        { "another plug-in's root", framedText (header + R"(<OTHER><PARAM id="drive" value="3.0"/></OTHER>)"), true, {} },
        { "random bytes as the host's state", noise, false, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto plugin = loadPrepared();
        ASSERT_NE (plugin, nullptr);
        setOtherValues (*plugin);
        settle (*plugin);
        auto expected = valuesOf (*plugin);
        ASSERT_EQ (expected.size(), std::size (expectedParameters));

        if (row.driveAfter.has_value())
            expected[1] = *row.driveAfter; // Drive

        const auto state = row.inFormatState ? inFormatState (*plugin, row.block) : row.block;
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        settle (*plugin);
        EXPECT_EQ (valuesOf (*plugin), expected);

        juce::AudioBuffer<float> audio (2, blockSize);

        for (int i = 0; i < blockSize; ++i)
            for (int channel = 0; channel < 2; ++channel)
                audio.setSample (channel, i, 0.5f * std::sin (0.05f * (float) i));

        juce::MidiBuffer midi;
        plugin->processBlock (audio, midi);
        EXPECT_TRUE (test::allFinite (audio));
        EXPECT_GT (audio.getMagnitude (0, blockSize), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedFormat, ::testing::Values (juce::String ("VST3"), juce::String ("LV2")),
                          [] (const auto& test) { return test.param.toStdString(); });

// Usage: CorvaneTestHost [gtest options] --vst3 <bundle> --lv2 <bundle> --lv2-uri <uri> --reference <file>
//                        --vst3-presets <folder> [--clap <file>]
int main (int argc, char* argv[])
{
    ::testing::InitGoogleTest (&argc, argv);

    std::map<juce::String, juce::String> options;

    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = juce::String::fromUTF8 (argv[i + 1]);

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    HostTestSetup::clapFile = options.count ("--clap") != 0 ? cwd.getChildFile (options["--clap"]).getFullPathName().toStdString() : std::string();

    // Listing the tests needs no plug-ins.
    if (options.count ("--vst3") != 0 && options.count ("--lv2") != 0 && options.count ("--lv2-uri") != 0
        && options.count ("--reference") != 0 && options.count ("--vst3-presets") != 0)
    {
        host.emplace (PluginHost::BuiltPlugins { cwd.getChildFile (options["--vst3"]), cwd.getChildFile (options["--lv2"]),
                                                 options["--lv2-uri"] });
        reference = Reference::read (cwd.getChildFile (options["--reference"]));
        HostTestSetup::vst3Presets = cwd.getChildFile (options["--vst3-presets"]);
    }

    const auto result = RUN_ALL_TESTS();
    host.reset();
    return result;
}
