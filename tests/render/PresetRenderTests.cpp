// The renderer's factory presets: `--preset NAME` renders what the table says, in its place among
// --state and --set, leaves Oversample alone, and refuses what it cannot use; `presets` lists the bank.

#include "FactoryPresets.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 44100.0;

    // The table's values as a user would type them: what the preset must amount to.
    Settings typedSettings (const FactoryPreset& preset)
    {
        return { { "input", juce::String (preset.input) }, { "drive", juce::String (preset.drive) },
                 { "texture", juce::String (preset.texture) }, { "color", preset.color },
                 { "mix", juce::String (preset.mix) }, { "output", juce::String (preset.output) } };
    }

    class PresetRenderTest : public ScratchFolder
    {
    protected:
        PresetRenderTest()
        {
            writeAudioFile (file ("in.wav"), test::makeSignal (2, 6000), sampleRate, 32);
            input = readAudioFile (file ("in.wav")).samples;
        }

        ProgramRun render (const juce::StringArray& options)
        {
            juce::StringArray arguments { file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--force" };
            arguments.addArray (options);
            return runRenderer (arguments);
        }

        juce::AudioBuffer<float> output() const { return readAudioFile (file ("out.wav")).samples; }

        const juce::ScopedJuceInitialiser_GUI juceRunning;
        juce::AudioBuffer<float> input;
    };
}

TEST_F (PresetRenderTest, EveryPresetRendersWhatTheTableSays)
{
    for (const auto& preset : factoryPresets())
    {
        const auto run = render ({ "--preset", preset.name });
        ASSERT_EQ (run.exitCode, 0) << preset.name << ": " << run.output;
        EXPECT_EQ (largestDifference (output(), processInProcess (typedSettings (preset), input, sampleRate)), 0.0f) << preset.name;
    }
}

TEST_F (PresetRenderTest, KeepsOversampleAndComesBetweenStateAndSettings)
{
    const auto& preset = factoryPresets().front();
    const auto state = file ("state.bin");
    // The state sets what the preset then overrides, and Oversample, which the preset leaves.
    const auto saved = stateWith ({ { "drive", "20" }, { "oversample", "4x" }, { "mix", "10" } });
    ASSERT_TRUE (state.replaceWithData (saved.getData(), saved.getSize()));

    auto expected = typedSettings (preset);
    expected.push_back ({ "oversample", "4x" });
    expected.push_back ({ "texture", "90" });

    const auto run = render ({ "--set", "texture=90", "--preset", preset.name, "--state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (largestDifference (output(), processInProcess (expected, input, sampleRate)), 0.0f);
}

TEST_F (PresetRenderTest, RefusesAnUnknownOrRepeatedPresetAndWritesNothing)
{
    const juce::StringArray cases[] { { "--preset", "No Such Preset" },
                                      { "--preset", "master glue" },
                                      { "--preset", "" },
                                      { "--preset", "Master Glue", "--preset", "Warm Master" } };

    for (const auto& options : cases)
    {
        file ("out.wav").deleteFile();
        const auto run = render (options);
        EXPECT_EQ (run.exitCode, 2) << options.joinIntoString (" ") << ": " << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_TRUE (run.output.contains ("--preset")) << run.output;
    }

    const auto unknown = render ({ "--preset", "Nothing" });
    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (unknown.output.contains ("'" + juce::String (preset.name) + "'")) << unknown.output;
}

TEST (PresetList, NamesEveryPresetWithItsPurposeSettingsAndFigures)
{
    const auto run = runRenderer (juce::StringArray { "presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());

    // A block of four lines a preset, a blank line between, for an 80-column terminal.
    ASSERT_EQ (lines.size(), static_cast<int> (factoryPresets().size()) * 5 - 1) << run.output;

    for (const auto& line : lines)
        EXPECT_LE (line.length(), 80) << line;

    for (size_t i = 0; i < factoryPresets().size(); ++i)
    {
        const auto& preset = factoryPresets()[i];
        const auto first = static_cast<int> (i) * 5;
        EXPECT_EQ (lines[first], preset.name);
        EXPECT_EQ (lines[first + 1], "  " + juce::String (preset.purpose));
        EXPECT_EQ (lines[first + 2], "  input " + juce::String (preset.input) + " dB, drive " + juce::String (preset.drive) + " dB, texture "
                                         + juce::String (preset.texture) + " %, color " + preset.color + ", mix " + juce::String (preset.mix)
                                         + " %, output " + juce::String (preset.output) + " dB");

        for (const auto* figure : { "loudness", "true peak", "PLR", "THD" })
            EXPECT_TRUE (lines[first + 3].contains (figure)) << lines[first + 3];
    }

    EXPECT_EQ (runRenderer (juce::StringArray { "presets", "extra" }).exitCode, 2);
}
