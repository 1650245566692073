// The factory bank: names every format can carry, and state blocks that set the table's values,
// keep Oversample, and change nothing when cut short.

#include "presets/FactoryPresets.h"
#include "Parameters.h"
#include "PresetState.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
    // Gives the value in the parameter's own units, not scaled to 0 to 1. The id must exist, as
    // JUCE returns a null pointer for an unknown one and it is dereferenced here.
    float plainValue (HalvekAudioProcessor& processor, const juce::String& id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    // The size is passed separately so that a test can offer only the start of a block. It must
    // not exceed the block's own size.
    void restore (HalvekAudioProcessor& processor, const juce::MemoryBlock& block, size_t size)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (size));
    }
}

TEST (PresetBank, HoldsEightToTwelvePresetsWithFitNamesAndOneLinePurposes)
{
    const auto& bank = factoryPresets();
    EXPECT_GE (bank.size(), 8u);
    EXPECT_LE (bank.size(), 12u);

    HalvekAudioProcessor processor;
    auto& color = *processor.valueTreeState.getParameter (colorID);

    for (const auto& preset : bank)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (presetNameProblem (preset.name, bank), juce::String());
        EXPECT_EQ (findFactoryPreset (preset.name), &preset);
        EXPECT_TRUE (juce::String (preset.purpose).isNotEmpty());
        EXPECT_FALSE (juce::String (preset.purpose).containsAnyOf ("\n\r\"\\"));
        // Goes from text to the scaled value and back. A color the parameter does not offer would
        // come back as some other text.
        EXPECT_EQ (color.getText (color.getValueForText (preset.color), 1024), preset.color);
    }
}

TEST (PresetBank, RefusesNamesUnfitForFilesTurtleOrMenus)
{
    // The two names differ only in case and hyphen. A name may stand in the bank once, as the test
    // above shows, so "Tape Glue" is refused below because "tape-glue" counts as the same name.
    const std::vector<FactoryPreset> bank { { "Tape Glue", "", 0, 0, 50, "N", 100, 0 },
                                            { "tape-glue", "", 0, 0, 50, "N", 100, 0 } };

    // The first long name has 25 characters and the one accepted further down has 24, which pins
    // the limit. The last literal but one is split because e is a hex digit and would otherwise
    // join the escape before it.
    for (const auto* name : { "", "Twenty-five characters xx", "Glue/Bus", "Glue\"Bus", "Glue\\Bus", "Glue.vstpreset",
                              " Glue", "Glue ", "Glue  Bus", "Glue\tBus", "Gl\xc3\xbc" "e", "Tape Glue" })
        EXPECT_NE (presetNameProblem (juce::String::fromUTF8 (name), bank), juce::String()) << name;

    for (const auto* name : { "Lo-Fi Cassette", "Master 2", "Twenty-four characters x" })
        EXPECT_EQ (presetNameProblem (name, bank), juce::String()) << name;
}

TEST (PresetBank, StateSetsTheTableAndKeepsTheOversampleChoice)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto block = presetState (preset);
        EXPECT_FALSE (block.toString().contains ("\"" + oversampleID + "\""));

        HalvekAudioProcessor processor;
        auto& oversample = *processor.valueTreeState.getParameter (oversampleID);
        // 8x is the choice at index 3, counted from zero, so the raw value checked below is 3. The
        // setter takes the scaled value, which is what getValueForText returns.
        oversample.setValueNotifyingHost (oversample.getValueForText ("8x"));
        restore (processor, block, block.getSize());

        EXPECT_EQ (plainValue (processor, oversampleID), 3.0f);
        EXPECT_EQ (plainValue (processor, inputID), preset.input);
        EXPECT_EQ (plainValue (processor, driveID), preset.drive);
        EXPECT_EQ (plainValue (processor, textureID), preset.texture);
        EXPECT_EQ (processor.valueTreeState.getParameter (colorID)->getCurrentValueAsText(), preset.color);
        EXPECT_EQ (plainValue (processor, mixID), preset.mix);
        EXPECT_EQ (plainValue (processor, outputID), preset.output);
    }
}

TEST (PresetBank, StateCutAnywhereBeforeItsEndChangesNothing)
{
    const auto block = presetState (factoryPresets().back());
    HalvekAudioProcessor processor;
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    // The last byte is the terminating zero, which the restore does not need.
    for (size_t size = 0; size + 1 < block.getSize(); ++size)
    {
        restore (processor, block, size);
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_EQ (after, before) << "cut to " << size << " bytes";
        // Puts the starting state back, so that one cut that did change something is not reported
        // again for each longer one.
        processor.setStateInformation (before.getData(), (int) before.getSize());
    }
}
