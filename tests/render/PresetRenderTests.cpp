// The renderer's presets: `--preset NAME` renders what the table says, in its place among --state
// and --set, leaves Oversample alone, and refuses what it cannot use; `presets` lists the bank and
// the user's own. A user preset is saved with --save-preset, rendered by name or as --state FILE,
// and loses to a factory preset of the same name.

#include "presets/FactoryPresets.h"
#include "PresetState.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"
#include "presets/VstPresetFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Both sides of each comparison use this rate: the input file is written at it and the
    // in-process reference is processed at it. The two must stay equal for the exact comparisons
    // to hold.
    constexpr double sampleRate = 44100.0;

    // The table's values as a user would type them: what the preset must amount to.
    Settings typedSettings (const FactoryPreset& preset)
    {
        // There is no oversample entry, so a test that expects another value than the default has
        // to append it to the returned list.
        return { { "input", juce::String (preset.input) }, { "drive", juce::String (preset.drive) },
                 { "texture", juce::String (preset.texture) }, { "color", preset.color },
                 { "mix", juce::String (preset.mix) }, { "output", juce::String (preset.output) } };
    }

    // Holds one input file and compares what the renderer writes with the same settings processed
    // in this process. The scratch folder is a base class, so it is ready when the constructor
    // below writes into it.
    class PresetRenderTest : public ScratchFolder
    {
    protected:
        PresetRenderTest()
        {
            writeAudioFile (file ("in.wav"), test::makeSignal (2, 6000), sampleRate, 32);
            // The signal is read back from the file, so the reference starts from the samples the
            // renderer reads rather than from the generated ones.
            input = readAudioFile (file ("in.wav")).samples;
        }

        // Every call writes to the same out.wav, hence --force. The option also lets --save-preset
        // replace an existing preset, so a test that expects that to be refused has to call
        // runRenderer itself.
        ProgramRun render (const juce::StringArray& options)
        {
            juce::StringArray arguments { file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--force" };
            arguments.addArray (options);
            return runRenderer (arguments);
        }

        // Reads the file afresh at each call and gives whatever the last successful render left
        // there. Check the exit code first, or an earlier result may be compared.
        juce::AudioBuffer<float> output() const { return readAudioFile (file ("out.wav")).samples; }

        const juce::ScopedJuceInitialiser_GUI juceRunning;
        juce::AudioBuffer<float> input;
    };
}

TEST_F (PresetRenderTest, EveryPresetRendersWhatTheTableSays)
{
    for (const auto& preset : factoryPresets())
    {
        // A failed run ends the test, as there is no output to compare; a difference in the
        // samples is only recorded and the loop goes on to the next preset.
        const auto run = render ({ "--preset", preset.name });
        ASSERT_EQ (run.exitCode, 0) << preset.name << ": " << run.output;
        EXPECT_EQ (largestDifference (output(), processInProcess (typedSettings (preset), input, sampleRate)), 0.0f) << preset.name;
    }
}

TEST_F (PresetRenderTest, KeepsOversampleAndComesBetweenStateAndSettings)
{
    // Any preset would do, since the expected values are taken from the table.
    const auto& preset = factoryPresets().front();
    const auto state = file ("state.bin");
    // The state sets what the preset then overrides, and Oversample, which the preset leaves.
    const auto saved = stateWith ({ { "drive", "20" }, { "oversample", "4x" }, { "mix", "10" } });
    ASSERT_TRUE (state.replaceWithData (saved.getData(), saved.getSize()));

    auto expected = typedSettings (preset);
    expected.push_back ({ "oversample", "4x" });
    // The list now has two texture entries, the preset's and this one, and the later is the one
    // meant to count.
    expected.push_back ({ "texture", "90" });

    // The options stand in the reverse of the order in which they take effect, so their position
    // on the command line must not matter. Drive 20 and mix 10 from the state give way to the
    // preset, 4x stays, and texture ends at 90.
    const auto run = render ({ "--set", "texture=90", "--preset", preset.name, "--state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (largestDifference (output(), processInProcess (expected, input, sampleRate)), 0.0f);
}

TEST_F (PresetRenderTest, RefusesAnUnknownOrRepeatedPresetAndWritesNothing)
{
    // In turn: a name that is not in the table, a factory name in the wrong case (so the match is
    // case-sensitive), an empty name, and the option given twice.
    const juce::StringArray cases[] { { "--preset", "No Such Preset" },
                                      { "--preset", "master glue" },
                                      { "--preset", "" },
                                      { "--preset", "Master Glue", "--preset", "Warm Master" } };

    for (const auto& options : cases)
    {
        // With the file removed first, its absence after the run can only mean that this run wrote
        // nothing.
        file ("out.wav").deleteFile();
        const auto run = render (options);
        EXPECT_EQ (run.exitCode, 2) << options.joinIntoString (" ") << ": " << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_TRUE (run.output.contains ("--preset")) << run.output;
    }

    // The refusal has to help the user on by quoting every factory name.
    const auto unknown = render ({ "--preset", "Nothing" });
    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (unknown.output.contains ("'" + juce::String (preset.name) + "'")) << unknown.output;
}

// The user's folder is below HOME: each test has an empty home of its own.
class UserPresetRenderTest : public PresetRenderTest
{
protected:
    // The last argument makes setenv replace a HOME that is already set, including the one from
    // the previous test. The user folder itself is not made here: tests that put files there by
    // hand create it first.
    UserPresetRenderTest()
    {
        ::setenv ("HOME", path ("home").toRawUTF8(), 1);
    }

    juce::File userFolder() const { return file ("home/.vst3/presets/Halvek/Corvane Mastering Tape Saturator"); }
    juce::File userFile (const juce::String& name) const { return userFolder().getChildFile (name + ".vstpreset"); }

    // Returns the lines below the user heading, with their indent. If the heading is missing,
    // indexOf gives -1, so nothing is removed and the caller's comparison fails on the whole
    // listing. The exit code is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    juce::StringArray listed()
    {
        const auto run = runRenderer (juce::StringArray { "presets" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        auto lines = juce::StringArray::fromLines (run.output.trimEnd());
        lines.removeRange (0, lines.indexOf ("User presets, in " + userFolder().getFullPathName() + ":") + 1);
        return lines;
    }
};

TEST_F (UserPresetRenderTest, PresetListNamesEveryPresetWithItsPurposeSettingsAndFigures)
{
    const auto run = runRenderer (juce::StringArray { "presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());

    // A block of four lines a preset and a blank line, for an 80-column terminal; then the user's.
    ASSERT_EQ (lines.size(), static_cast<int> (factoryPresets().size()) * 5 + 2) << run.output;
    // With no user presets the heading is followed by this one line. These two are the 2 in the
    // count above: three presets, for example, would give 17 lines.
    EXPECT_EQ (lines[lines.size() - 1], "  none (--save-preset NAME saves a render's settings as one)");

    EXPECT_EQ (lines[lines.size() - 2], "User presets, in " + userFolder().getFullPathName() + ":");

    // The folder's path aside, which is as long as it is.
    for (const auto& line : juce::StringArray (lines.begin(), lines.size() - 2))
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

        // Only the labels are looked for; the numbers beside them are not checked.
        for (const auto* figure : { "loudness", "true peak", "PLR", "THD" })
            EXPECT_TRUE (lines[first + 3].contains (figure)) << lines[first + 3];
    }

    EXPECT_EQ (runRenderer (juce::StringArray { "presets", "extra" }).exitCode, 2);
}

TEST_F (UserPresetRenderTest, SavedPresetIsListedAndRendersByNameAndAsStateWithoutOversample)
{
    const Settings chosen { { "drive", "9" }, { "color", "S" }, { "texture", "70" }, { "mix", "60" } };
    auto withOversample = chosen;
    // Kept apart from chosen, which remains the list of what the preset is expected to hold.
    withOversample.push_back ({ "oversample", "2x" });

    juce::StringArray saving { "--save-preset", "My Tape" };
    for (const auto& [id, value] : withOversample)
        saving.addArray ({ "--set", id + "=" + value });
    ASSERT_EQ (render (saving).exitCode, 0);
    ASSERT_TRUE (userFile ("My Tape").existsAsFile());
    EXPECT_EQ (listed(), juce::StringArray { "  My Tape  (user)" });

    // By name: every saved setting but Oversample, which stays at its default.
    auto run = render ({ "--preset", "My Tape" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (largestDifference (output(), processInProcess (chosen, input, sampleRate)), 0.0f);

    // As --state, the file is a preset too: Oversample is the --set one.
    run = render ({ "--state", userFile ("My Tape").getFullPathName(), "--set", "oversample=4x" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto expected = chosen;
    expected.push_back ({ "oversample", "4x" });
    EXPECT_EQ (largestDifference (output(), processInProcess (expected, input, sampleRate)), 0.0f);

    // An existing preset stays unless --force.
    juce::MemoryBlock before;
    userFile ("My Tape").loadFileAsData (before);
    // Run without render() and so without --force. The output other.wav is new, which leaves the
    // existing preset as the only reason to refuse, and the audio must not be written either.
    const auto kept = runRenderer (juce::StringArray { path ("in.wav"), path ("other.wav"), "--save-preset", "My Tape" });
    EXPECT_EQ (kept.exitCode, 1) << kept.output;
    EXPECT_TRUE (kept.output.contains ("already exists; add --force")) << kept.output;
    EXPECT_FALSE (file ("other.wav").exists());
    juce::MemoryBlock after;
    userFile ("My Tape").loadFileAsData (after);
    EXPECT_EQ (after, before);
}

TEST_F (UserPresetRenderTest, AFactoryNameGivesTheFactoryPresetAndTheUserFileIsReachedAsState)
{
    // A copy of a factory file, as scripts/setup.sh puts there, is not listed as the user's.
    const auto& factory = factoryPresets().front();
    ASSERT_TRUE (userFolder().createDirectory());
    // The second factory preset, under its own name and with its own contents. The test's other
    // file takes the first one's name, so the two do not collide.
    const auto factoryFile = vstPresetFile (vst3ComponentClassId(), vst3ComponentState (factoryPresets()[1]));
    ASSERT_TRUE (userFile (factoryPresets()[1].name).replaceWithData (factoryFile.getData(), factoryFile.getSize()));

    ASSERT_EQ (render ({ "--save-preset", "Mine", "--set", "drive=20", "--set", "color=O" }).exitCode, 0);
    // --save-preset refuses a factory name, so the preset is saved under a free one and the file
    // renamed.
    ASSERT_TRUE (userFile ("Mine").moveFileTo (userFile (factory.name)));
    // One entry only: the file with a factory name but different settings is listed with its note,
    // and the true copy is left out.
    EXPECT_EQ (listed(), juce::StringArray { "  " + juce::String (factory.name) + "  (user; --preset gives the factory one, --state FILE this)" });

    ASSERT_EQ (render ({ "--preset", factory.name }).exitCode, 0);
    EXPECT_EQ (largestDifference (output(), processInProcess (typedSettings (factory), input, sampleRate)), 0.0f);

    ASSERT_EQ (render ({ "--state", userFile (factory.name).getFullPathName() }).exitCode, 0);
    EXPECT_EQ (largestDifference (output(), processInProcess ({ { "drive", "20" }, { "color", "O" } }, input, sampleRate)), 0.0f);
}

TEST_F (UserPresetRenderTest, RefusesUnfitNamesDamagedFilesAndAnUnusableFolderAndWritesNothing)
{
    // The members are unpacked by position in the loop below, so their order matters.
    struct Case
    {
        juce::StringArray options;
        int exitCode;
        const char* message;
    };

    ASSERT_TRUE (userFolder().createDirectory());
    ASSERT_TRUE (userFile ("Damaged").replaceWithText ("VST3 but nothing after"));
    // The same damaged text lies in two places: in the user folder for --preset to find by name,
    // and here for --state to open by path.
    ASSERT_TRUE (file ("damaged.vstpreset").replaceWithText ("VST3 but nothing after"));

    // Exit code 2 goes with a name or option that cannot be accepted, 1 with a preset file that is
    // found but cannot be read.
    const Case cases[] {
        { { "--save-preset", "a/b" }, 2, "none of / \\ : * ? \" < > |" },
        { { "--save-preset", ".hidden" }, 2, "neither starts nor ends with a space or a dot" },
        { { "--save-preset", juce::String::repeatedString ("x", 300) }, 2, "1 to 60 characters" },
        { { "--save-preset", "" }, 2, "--save-preset" },
        { { "--save-preset", "Master Glue" }, 2, "is a factory preset's name" },
        { { "--save-preset", "A", "--save-preset", "B" }, 2, "--save-preset" },
        { { "--preset", "Nothing" }, 2, "nor is there a user preset of that name in " },
        { { "--preset", "Damaged" }, 1, "Damaged.vstpreset is refused: " },
        { { "--state", "damaged.vstpreset" }, 1, "damaged.vstpreset is refused: " },
    };

    for (const auto& [options, exitCode, message] : cases)
    {
        SCOPED_TRACE (options.joinIntoString (" "));
        auto arguments = options;
        // The table has the bare file name; the full path in the scratch folder takes its place at
        // index 1, right after --state.
        if (arguments.contains ("damaged.vstpreset"))
            arguments.set (1, path ("damaged.vstpreset"));

        const auto run = render (arguments);
        EXPECT_EQ (run.exitCode, exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (message)) << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }

    // A damaged file is still listed, as it is refused only when used. That it stands alone also
    // shows that none of the refused saves left a preset behind.
    EXPECT_EQ (listed(), juce::StringArray { "  Damaged  (user)" });

    // A file where the folder should be: the render stops before writing anything.
    ASSERT_TRUE (userFolder().deleteRecursively());
    // The folder has to be gone before a file can take its path; its parent folders remain.
    ASSERT_TRUE (userFolder().replaceWithText ("not a folder"));
    const auto run = render ({ "--save-preset", "Mine" });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("is a file, not a folder")) << run.output;
    EXPECT_FALSE (file ("out.wav").exists());

    const auto listing = runRenderer (juce::StringArray { "presets" });
    // Listing still succeeds and only adds a note, whereas saving to the same place fails.
    EXPECT_EQ (listing.exitCode, 0);
    EXPECT_TRUE (listing.output.contains ("note: the user preset folder " + userFolder().getFullPathName() + " is a file, not a folder"))
        << listing.output;
}
