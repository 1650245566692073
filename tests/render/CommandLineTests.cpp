// The command line's grammar through the built program: one rule for every option (a value is
// there, not empty, and a single-valued option is given once), values that are numbers with
// their unit and nothing more, and the operands after "--".

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Fixture for tests that name their files relative to the scratch folder. ScratchFolder
    // supplies the folder and its helpers; this class only fills it with the inputs the cases
    // mention.
    class CommandLine : public ScratchFolder
    {
    protected:
        // Called by the framework before the test and again by the test itself for each case, so
        // it must depend on nothing left from an earlier run.
        void SetUp() override
        {
            // The rate is tied to the table: the case that renders to out.wav looks for "out.wav
            // (44100 Hz" in what is printed, so changing it here breaks that case.
            writeAudioFile (file ("in.wav"), test::makeSignal (2, 4000), 44100.0, 16);
            // A second input for the cases that need two operands before the option under test,
            // the batch to FLAC and "compare".
            writeAudioFile (file ("in2.wav"), test::makeSignal (1, 3000), 44100.0, 24);
            // With an empty list no parameter is overridden. The file only has to exist under the
            // name that the repeated --state case passes twice.
            const auto state = stateWith ({});
            file ("good.state").replaceWithData (state.getData(), state.getSize());
        }
    };
}

// Runs the built program once per row of a table and checks the exit code and a piece of the text
// printed. A refusal must also print exactly one line and leave the folder as it was.
TEST_F (CommandLine, EachOptionTakesOneTrueValueOrIsAUsageError)
{
    struct Case
    {
        std::vector<std::string> arguments; // run in the test's folder
        // Either 0 or 2 in this table: 2 is a usage error, and any value but 0 turns on the two
        // extra checks for a refusal at the end of the loop.
        int exitCode;
        const char* message;                // a part of the one line of a refusal, or of what a success prints
    };

    // Each refusal should break one rule only, or another message may come first.
    // "drive=1e308:1e308:1" parses as three numbers, so it is refused for its range and not its
    // form. "-20LUFS-30" is taken as a value despite its dash, while "--force" after --out is not.
    // Two equal --state values are still a repeat, and "-j 2 --jobs 3" counts as one option given
    // twice, reported under its long name. In "in.wav -- --" the second "--" becomes the output's
    // name, which has no extension to choose a format by.
    const Case cases[] {
        // Trailing text after a number or its unit.
        { { "in.wav", "out.wav", "--target-loudness", "-20LUFS-30" }, 2, "--target-loudness wants an integrated loudness" },
        { { "in.wav", "out.wav", "--match-loudness", "--ceiling", "-30dBTP9" }, 2, "--ceiling wants a true peak" },
        { { "in.wav", "out.wav", "--match-loudness", "--ceiling", "0x1" }, 2, "--ceiling wants a true peak" },
        { { "audition", "in.wav", "--out", ".", "--excerpt", "1s5:30" }, 2, "--excerpt wants START:LENGTH" },
        { { "audition", "in.wav", "--out", ".", "--excerpt", "0:30:5" }, 2, "--excerpt wants START:LENGTH" },
        { { "in.wav", "out.wav", "--set", "drive=0x10" }, 2, "drive wants a number, optionally with its unit" },
        { { "in.wav", "out.wav", "--set", "drive=0x5" }, 2, "not '0x5'" },
        { { "in.wav", "out.wav", "--set", "drive=1_0" }, 2, "not '1_0'" },
        { { "in.wav", "out.wav", "--set", "drive=6.5.5" }, 2, "not '6.5.5'" },
        { { "in.wav", "out.wav", "--set", "drive=6=6" }, 2, "not '6=6'" },
        { { "in.wav", "out.wav", "--set", "drive=6 LUFS" }, 2, "not '6 LUFS'" },
        { { "in.wav", "out.wav", "--set", "drive=3;4" }, 2, "not '3;4'" },
        { { "in.wav", "out.wav", "--set", "drive=3abc" }, 2, "not '3abc'" },
        { { "in.wav", "out.wav", "--set", "drive=inf" }, 2, "not 'inf'" },
        { { "in.wav", "out.wav", "--set", "mix=50 dB" }, 2, "mix wants a number, optionally with its unit" },
        { { "sweep", "in.wav", "--out", "s", "--vary", "drive=0x5,6" }, 2, "not '0x5'" },
        { { "sweep", "in.wav", "--out", "s", "--vary", "drive=0:0x6:1" }, 2, "a range is FROM:TO:STEP, three numbers" },
        { { "sweep", "in.wav", "--out", "s", "--vary", "drive=1e308:1e308:1" }, 2, "drive 1e308 is outside 0 to 24" },
        { { "audition", "in.wav", "--out", ".", "--vary", "drive=3abc,6" }, 2, "not '3abc'" },
        // Numbers as the help writes them, with and without their units.
        { { "in.wav", "out.wav", "--set", "drive=6 dB", "--set", "mix=50%", "--set", "output=-1.5DB", "--set", "texture=+.5e1",
            "--match-loudness", "--ceiling", "-1 dBTP" }, 0, "out.wav (44100 Hz" },
        // Empty values and operands.
        { { "in.wav", "" }, 2, "an empty argument names no file" },
        { { "", "out.wav" }, 2, "an empty argument names no file" },
        { { "in.wav", "out.wav", "--state", "" }, 2, "--state needs a value, not an empty one" },
        { { "in.wav", "out.wav", "--report=" }, 2, "--report needs a value, not an empty one" },
        { { "audition", "in.wav", "--out", "" }, 2, "--out needs a value, not an empty one" },
        { { "sweep", "in.wav", "--vary", "drive=0,6", "--out", "" }, 2, "--out needs a value, not an empty one" },
        { { "plot", "--out=" }, 2, "--out needs a value, not an empty one" },
        // Missing values.
        { { "in.wav", "out.wav", "--block" }, 2, "--block needs a value" },
        { { "audition", "in.wav", "--out" }, 2, "--out needs a value" },
        { { "audition", "in.wav", "--out", "--force" }, 2, "--out needs a value before '--force'" },
        { { "in.wav", "--out-dir", "--", "out.wav" }, 2, "--out-dir needs a value before '--'" },
        // A single-valued option given twice, in either spelling.
        { { "in.wav", "out.wav", "--state", "good.state", "--state", "good.state" }, 2, "--state is given twice ('good.state' and 'good.state')" },
        { { "in.wav", "out.wav", "--bits", "16", "--bits=24" }, 2, "--bits is given twice ('16' and '24'); give it once" },
        { { "in.wav", "out.wav", "--delta", "d1.wav", "--delta", "d2.wav" }, 2, "--delta is given twice" },
        { { "in.wav", "out.wav", "--target-loudness", "-14", "--target-loudness", "-16" }, 2, "--target-loudness is given twice" },
        { { "in.wav", "out.wav", "--match-loudness", "--ceiling", "-1", "--ceiling", "-2" }, 2, "--ceiling is given twice" },
        { { "in.wav", "out.wav", "--report", "a.json", "--report", "b.json" }, 2, "--report is given twice" },
        { { "in.wav", "out.wav", "--save-state", "a.state", "--save-state", "b.state" }, 2, "--save-state is given twice" },
        { { "in.wav", "out.wav", "--block", "256", "--block", "512" }, 2, "--block is given twice" },
        { { "in.wav", "out.wav", "--preset", "Master Glue", "--preset", "Warm Master" }, 2,
          "--preset is given twice ('Master Glue' and 'Warm Master'); one preset, then --set to change it" },
        { { "in.wav", "--out-dir", "a", "--out-dir", "b" }, 2, "--out-dir is given twice" },
        { { "in.wav", "--out-dir", "a", "-j", "2", "--jobs", "3" }, 2, "--jobs is given twice ('2' and '3')" },
        { { "in.wav", "--out-dir", "a", "--format", "wav", "--format", "flac" }, 2, "--format is given twice" },
        { { "in.wav", "--out-dir", "a", "--shard", "1/2", "--shard", "2/2" }, 2, "--shard is given twice" },
        { { "sweep", "in.wav", "--vary", "drive=0,6", "--out", "a", "--out", "b" }, 2, "--out is given twice" },
        { { "audition", "in.wav", "--out", ".", "--excerpt", "0:3", "--excerpt", "0:4" }, 2, "--excerpt is given twice" },
        { { "compare", "in.wav", "in2.wav", "--out", "a", "--out", "b" }, 2, "--out is given twice" },
        { { "plot", "--out", "a", "--out", "b" }, 2, "--out is given twice" },
        // Only the first "--" ends the options; a later one is a file's name.
        { { "in.wav", "--", "--" }, 2, "cannot tell the output format from '--'" },
        // A batch's format that cannot hold its depth is refused once, before anything renders.
        { { "in.wav", "in2.wav", "--out-dir", "taped", "--format", "flac", "--bits", "32f" }, 2, "FLAC file cannot store 32-bit float samples; use --bits 16 or 24" },
        // -j up to its largest.
        { { "in.wav", "--out-dir", "taped", "-j", "65" }, 2, "-j wants a number of files to render at once, 1 to 64, not '65'" },
        { { "in.wav", "--out-dir", "taped", "-j", "64" }, 0, "1 of 1 files rendered" },
        // The help's columns: commands and parameters line up with their texts.
        { { "--help" }, 0, "\n  audition    a page to choose by ear" },
        { { "render", "--help" }, 0, "\n  drive       0 to 24 dB  (default 0)\n" },
    };

    // The checks in the loop are EXPECT and not ASSERT, so a failing row is reported and the rows
    // after it still run.
    for (const auto& testCase : cases)
    {
        // Every row starts from the same folder. Without this, the out.wav or "taped" left by a
        // row that renders would still be there for later rows, which could then be refused for an
        // existing file and not for their arguments.
        scratch.empty();
        SetUp();
        // Taken after the inputs are made and before the program runs, so that any difference
        // later is the program's doing.
        const auto before = contents();
        std::string description;

        // Quotes around each argument keep an empty one visible in a failure: the row with
        // "in.wav" and "" reads 'in.wav' ''.
        for (const auto& argument : testCase.arguments)
            description += "'" + argument + "' ";

        // The last argument is the folder to run in: names such as "out.wav", "." and "s" in the
        // table resolve there, and nothing is written elsewhere.
        const auto run = runRenderer (testCase.arguments, 30000, folder.getFullPathName().toStdString());
        EXPECT_EQ (run.exitCode, testCase.exitCode) << description << "\n" << run.rawOutput;
        // Searched in the raw text because the help rows match layout: "\n  drive       0 to 24
        // dB" is found only if the line starts with two spaces and the column has its exact width.
        EXPECT_NE (run.rawOutput.find (testCase.message), std::string::npos) << description << "\n" << run.rawOutput;

        if (testCase.exitCode != 0)
        {
            // The end is trimmed first, so the newline that closes the message does not count as a
            // second line.
            EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << description << "\n" << run.rawOutput;
            // A refusal comes before any output is created: no file or folder, not even a
            // temporary one, may remain, including the folder named by --out or --out-dir.
            EXPECT_EQ (contents(), before) << description;
        }
    }
}
