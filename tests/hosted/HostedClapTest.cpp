// The built CLAP beside the other formats, driven by the host on the CLAP headers alone
// (tests/clap): its texts against the VST3's, its renders and state bytes against the processor's
// reference, and its state through the VST3. What the CLAP does on its own is tests/clap's.

#include "AudioChecks.h"
#include "ClapHost.h"
#include "HostTestSetup.h"
#include "Parameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using HostTestSetup::reference;

    const std::string pluginId = "audio.halvek.corvane-mastering-tape-saturator";

    // Failures here are recorded without ending the test, because gtest's fatal assertions need a
    // void function. The caller therefore gets nullptr and has to assert on it before use.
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

    // Copies the block into a vector, the form that loadState takes and saveState returns, so the
    // two can be compared directly.
    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const uint8_t*> (block.getData());
        return { data, data + block.getSize() };
    }

    // The case's settings as the plain values of parameter events.
    std::vector<ClapInstance::ParameterEvent> eventsFor (const ClapInstance& instance, const Reference::Case& item)
    {
        std::vector<ClapInstance::ParameterEvent> events;

        // The reference holds normalised values, while CLAP events carry plain ones: start + value
        // * (end - start), so 0.75 of Output's -24 to 24 becomes 12. A name that is missing from
        // the table or from the CLAP adds no event. Each event's time stays 0.
        for (const auto& value : item.normalisedValues)
            if (const auto facts = std::find_if (std::begin (parameterTable), std::end (parameterTable),
                                                 [&] (const ParameterFacts& f) { return value.name.toString() == f.name; });
                facts != std::end (parameterTable))
                if (const auto id = instance.parameterId (facts->name))
                    events.push_back ({ *id, facts->start + (double) value.value * (facts->end - facts->start) });

        return events;
    }

    // The whole buffer in the reference's block lengths; false when a call did not succeed.
    bool processInBlocks (ClapInstance& instance, juce::AudioBuffer<float>& audio, std::vector<ClapInstance::ParameterEvent> firstEvents = {})
    {
        int start = 0;

        // The lengths must add up to no more than the buffer holds, as start is not checked
        // against its end. The buffer needs two channels.
        for (const auto length : reference.blockLengths)
        {
            float* channels[] { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
            // The exchange hands the events to the first block and leaves an empty list for the
            // later ones, so they are sent once.
            const auto status = instance.process (channels, 2, (uint32_t) length, std::exchange (firstEvents, {}));
            start += length;

            if (status == CLAP_PROCESS_ERROR)
                return false;
        }

        return true;
    }

    // Uses the reference's own rate and maximum block size, since the renders are compared sample
    // for sample.
    void activate (ClapInstance& instance)
    {
        ASSERT_TRUE (instance.activate (reference.sampleRate, (uint32_t) reference.maximumBlockSize));
    }
}

TEST (HostedClap, ShowsTheVst3sTextsBothWays)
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

        auto* vst3Parameter = findParameter (*vst3, facts.name);
        ASSERT_NE (vst3Parameter, nullptr);

        // Both ends of the range and points between them. For the choices, some fall between two
        // steps: 0.1 of Oversample's 0 to 4 is 0.4.
        for (const auto normalised : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f })
        {
            // The CLAP is asked with the plain value, the VST3 with the normalised one, for the
            // same setting.
            const auto plain = facts.start + normalised * (facts.end - facts.start);
            const auto vst3Text = vst3Parameter->getText (normalised, 100);
            EXPECT_EQ (instance->valueToText (info->id, plain).value_or ("(none)"), vst3Text.toStdString()) << "at " << plain;

            const auto back = instance->textToValue (info->id, vst3Text.toStdString());
            ASSERT_TRUE (back.has_value()) << vst3Text;
            // A text may have lost digits, so the value read back is held to what the VST3 reads
            // from that same text, not to the plain value it was made from.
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

        // Turns the normalised value into an index from 0 to 4: 0.75 gives 3. Rounding absorbs a
        // value stored slightly below its step, which a plain cast would take down to the choice
        // before.
        const auto choice = (size_t) std::lround (item.normalisedValues["Oversample"].operator double() * 4.0);
        EXPECT_EQ (instance->latency(), (uint32_t) reference.latencies.at (choice));

        juce::AudioBuffer<float> audio;
        // Processing overwrites the buffer in place, so it works on a copy and the reference input
        // stays as it was.
        audio.makeCopyOf (item.input);
        ASSERT_TRUE (processInBlocks (*instance, audio));
        HostTestSetup::expectSameSamples (audio, item.output);

        // Taken after the render, so playing must leave the state unchanged. A save that fails
        // gives an empty optional, which never equals the bytes.
        EXPECT_EQ (instance->saveState(), bytesOf (item.state));
    }
}

TEST (HostedClap, AFactoryPresetsStateRendersAsTheProcessorRendersThePreset)
{
    ASSERT_FALSE (reference.presets.empty());
    const auto& preset = reference.presets.front();
    const auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    // No parameter events are sent in this test, so the settings can reach the render only through
    // this state, loaded before activation.
    ASSERT_TRUE (instance->loadState (bytesOf (preset.state)));
    activate (*instance);

    juce::AudioBuffer<float> audio;
    audio.makeCopyOf (preset.input);
    ASSERT_TRUE (processInBlocks (*instance, audio));
    HostTestSetup::expectSameSamples (audio, preset.output);
}

TEST (HostedClap, StateTravelsBetweenClapAndVst3BothWays)
{
    // Needs at least one case in the reference, as back() on an empty list is undefined.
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

    // The VST3 answers normalised values, so these compare directly, without the ranges.
    for (const auto& value : item.normalisedValues)
        if (auto* parameter = findParameter (*vst3, value.name.toString()))
            EXPECT_NEAR (parameter->getValue(), (float) value.value, 1.0e-6f) << value.name.toString();

    // And the processor's block (what the renderer's --save-state writes) into a fresh CLAP.
    const auto fresh = makeInstance();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (fresh->loadState (bytesOf (item.state)));
    // Here the events serve only as a list of ids with their expected plain values; none is sent.
    // The fallback of -1000 lies outside every parameter's range, so a value that cannot be read
    // fails the comparison.
    for (const auto& event : eventsFor (*fresh, item))
        EXPECT_NEAR (fresh->parameterValue (event.id).value_or (-1000.0), event.value, 1.0e-4);
}
