// corvane-render sweep through the built program: each entry is the single render of its
// settings, the number of jobs changes nothing, and a failure leaves nothing.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include "FigureChecks.h"

namespace
{
    // Also used as a number of frames below, which makes those signals one second long.
    constexpr double sampleRate = 44100.0;

    // Two drives by two colors, so four settings. Oversampling and loudness matching are the same
    // for all of them, and a single render must be given both as well to be comparable.
    const juce::StringArray grid { "--vary", "drive=0,12", "--vary", "color=N,R", "--set", "oversample=2x", "--match-loudness" };

    class Sweep : public ScratchFolder
    {
    protected:
        Sweep()
        {
            // Both folders exist and are empty before a sweep starts, so whatever a test finds in
            // them was put there by the sweep or by the test itself.
            file ("one").createDirectory();
            file ("four").createDirectory();
            // The bit depth matters: the renders are kept in 24 bits too, which is what the
            // rounding and clipping checks below count on.
            writeAudioFile (file ("in.wav"), test::makeSignal (2, static_cast<int> (sampleRate)), sampleRate, 24);
        }

        // Runs a sweep of in.wav into a folder named relative to the scratch folder. The exit code
        // is left to the caller, since some tests want a failure.
        ProgramRun sweep (const juce::String& directory, const juce::StringArray& extra)
        {
            juce::StringArray arguments { "sweep", path ("in.wav"), "--out", path (directory) };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }
    };
}

TEST_F (Sweep, EntriesAreTheSingleRendersAndJobsChangeNothing)
{
    auto kept = grid;
    kept.add ("--keep-audio");

    // The two runs differ in nothing but the folder and the number of jobs, so a difference
    // between their files can come from nowhere else.
    auto oneJob = kept, fourJobs = kept;
    oneJob.addArray ({ "-j", "1" });
    fourJobs.addArray ({ "-j", "4" });

    const auto run = sweep ("one", oneJob);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    ASSERT_EQ (sweep ("four", fourJobs).exitCode, 0);

    const auto names = contents ("one");
    // Four renders and three result files. The listing takes in hidden files as well, so a
    // temporary file left by either run would break the match.
    EXPECT_EQ (names, (juce::StringArray { "drive=0_color=N.wav", "drive=0_color=R.wav", "drive=12_color=N.wav", "drive=12_color=R.wav",
                                           "sweep.json", "sweep.png", "sweep.tsv" }));
    EXPECT_EQ (names, contents ("four"));

    // The comparison covers the JSON, the table and the picture, not just the audio: neither the
    // order in which jobs finish nor the folder's name may show in them.
    for (const auto& name : names)
    {
        juce::MemoryBlock one, four;
        file ("one").getChildFile (name).loadFileAsData (one);
        file ("four").getChildFile (name).loadFileAsData (four);
        EXPECT_TRUE (one == four) << name << " differs between -j 1 and -j 4";
    }

    const auto json = juce::JSON::parse (file ("one").getChildFile ("sweep.json"));
    const auto* entries = json["settings"].getArray();
    // getArray gives null when "settings" is absent or not an array; stopping here keeps the loop
    // from following that pointer.
    ASSERT_NE (entries, nullptr);
    ASSERT_EQ (entries->size(), 4);

    // Color turns fastest, as in the grid. The report spells the second drive "12.00", while the
    // file name keeps the "12" that was typed.
    const char* const order[][2] { { "0", "N" }, { "0", "R" }, { "12.00", "N" }, { "12.00", "R" } };

    for (int index = 0; index < 4; ++index)
    {
        const auto& entry = (*entries)[index];
        SCOPED_TRACE (entry["file"].toString());
        EXPECT_EQ (entry["varied"]["drive"].toString(), order[index][0]) << "grid order";
        EXPECT_EQ (entry["varied"]["color"].toString(), order[index][1]);

        // The same setting as a render of its own, with the fixed options spelled out again. From
        // the second round on single.wav and single.json already exist, hence --force.
        const auto single = runRenderer ({ path ("in.wav"), path ("single.wav"), "--set", "drive=" + juce::String (order[index][0]),
                                           "--set", juce::String ("color=") + order[index][1], "--set", "oversample=2x", "--match-loudness",
                                           "--report", path ("single.json"), "--force" });
        ASSERT_EQ (single.exitCode, 0) << single.output;

        const auto report = juce::JSON::parse (file ("single.json"));
        const auto figures = report["files"][0]["output_loudness"];

        // Compared exactly: a tolerance would hide a small difference between the sweep's way of
        // rendering or measuring and the single render's.
        for (const auto* figure : { "integrated_lufs", "range_lu", "true_peak_dbtp", "sample_peak_dbfs" })
            EXPECT_EQ (static_cast<double> (entry["output_loudness"][figure]), static_cast<double> (figures[figure])) << figure;

        // Matched and rounded to 24 bits, the change is a hair off zero, which JUCE's JSON writes
        // to 15 significant digits only.
        EXPECT_NEAR (static_cast<double> (entry["change"]["integrated_lufs"]),
                     static_cast<double> (figures["integrated_lufs"]) - static_cast<double> (report["files"][0]["input_loudness"]["integrated_lufs"]),
                     1e-12);
        // Compared as JSON text, so the order and the spelling of the parameters count, not just
        // their values.
        EXPECT_EQ (juce::JSON::toString (entry["parameters"]), juce::JSON::toString (report["parameters"]));

        juce::MemoryBlock keptAudio, singleAudio;
        file ("one").getChildFile (entry["file"].toString()).loadFileAsData (keptAudio);
        file ("single.wav").loadFileAsData (singleAudio);
        EXPECT_TRUE (keptAudio == singleAudio) << "the kept render is the single render";
    }

    // Four settings and one line more. Trimming keeps a line break at the end out of the count.
    EXPECT_EQ (juce::StringArray::fromLines (file ("one").getChildFile ("sweep.tsv").loadFileAsString().trim()).size(), 5);
    expectDrawnFigure (file ("one").getChildFile ("sweep.png"));
}

TEST_F (Sweep, AFailureLeavesNothingBehind)
{
    ASSERT_TRUE (file ("broken.wav").replaceWithText ("RIFF, but nothing of a WAV file after it"));
    auto keep = grid;
    keep.add ("--keep-audio");

    // The settings are valid here and the input is not, so this is exit code 1, a failed run,
    // rather than 2, a usage error.
    const auto broken = runRenderer ({ "sweep", path ("broken.wav"), "--out", path ("one"), "--vary", "drive=0,6", "--keep-audio" });
    EXPECT_EQ (broken.exitCode, 1) << broken.output;
    EXPECT_TRUE (contents ("one").isEmpty());

    // A result file that is already there stops a sweep without --force. It must keep its text,
    // and no other result or kept render may appear beside it.
    ASSERT_TRUE (file ("four").getChildFile ("sweep.tsv").replaceWithText ("mine"));
    const auto existing = sweep ("four", keep);
    EXPECT_EQ (existing.exitCode, 1) << existing.output;
    EXPECT_EQ (contents ("four"), juce::StringArray { "sweep.tsv" });
    EXPECT_EQ (file ("four").getChildFile ("sweep.tsv").loadFileAsString(), "mine");

    // In turn: no --out, nothing varied, a range that leaves drive's 0 to 24, and two options that
    // a sweep answers with a usage error.
    const juce::StringArray usageErrors[] { { "sweep", path ("in.wav"), "--vary", "drive=0,6" },
                                            { "sweep", path ("in.wav"), "--out", path ("one") },
                                            { "sweep", path ("in.wav"), "--out", path ("one"), "--vary", "drive=0:30:6" },
                                            { "sweep", path ("in.wav"), "--out", path ("one"), "--vary", "drive=0,6", "--report", path ("r.json") },
                                            { "sweep", path ("in.wav"), "--out", path ("one"), "--vary", "drive=0,6", "--ceiling", "-1" } };

    for (const auto& arguments : usageErrors)
        EXPECT_EQ (runRenderer (arguments).exitCode, 2) << arguments.joinIntoString (" ");

    EXPECT_TRUE (contents ("one").isEmpty());
}

// The folder must be one, and none of the result files may be a file the sweep reads, --force or not.
TEST_F (Sweep, RefusesAFolderThatIsNoneOrResultsOverItsOwnInputs)
{
    // Real audio under the name of a result file: the sweep could read it, and would then replace
    // its own input with the plot.
    ASSERT_TRUE (file ("in.wav").copyFileTo (file ("one/sweep.png")));
    // The same trap for --state: a valid saved state that bears the name of the sweep's report.
    const auto state = stateWith ({ { "drive", "3" } });
    ASSERT_TRUE (file ("four").getChildFile ("sweep.json").replaceWithData (state.getData(), state.getSize()));

    const struct
    {
        juce::StringArray arguments;
        juce::String message;
    } refusals[] {
        { { path ("in.wav"), "--out", path ("in.wav") }, "cannot make the folder " + path ("in.wav") + ": it exists and is not a folder" },
        { { path ("one/sweep.png"), "--out", path ("one"), "--force" }, path ("one/sweep.png") + " is a file the sweep reads" },
        { { path ("in.wav"), "--out", path ("four"), "--state", path ("four/sweep.json"), "--force" },
          path ("four/sweep.json") + " is a file the sweep reads" },
    };

    for (const auto& refusal : refusals)
    {
        auto arguments = juce::StringArray { "sweep", "--vary", "drive=0,6" };
        arguments.addArray (refusal.arguments);
        const auto run = runRenderer (arguments);
        EXPECT_EQ (run.exitCode, 1) << arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (refusal.message)) << refusal.message << "\n" << run.output;
    }

    // Even with --force the refusal must come before anything is written: both folders hold just
    // what was put there, byte for byte.
    EXPECT_EQ (contents ("one"), juce::StringArray { "sweep.png" });
    EXPECT_TRUE (bytesOf ("one/sweep.png") == bytesOf ("in.wav"));
    EXPECT_EQ (contents ("four"), juce::StringArray { "sweep.json" });
    EXPECT_TRUE (bytesOf ("four/sweep.json") == state);
}

// A sweep warns as a single render does: once for what every setting meets, and by setting for
// what only some do.
TEST_F (Sweep, WarnsAsASingleRenderDoes)
{
    // AudioBuffer does not clear its samples when made, so the call below is what makes this
    // silence. At one second it is long enough to measure, which leaves silence as the reason for
    // the warning.
    juce::AudioBuffer<float> silence (2, static_cast<int> (sampleRate));
    silence.clear();
    writeAudioFile (file ("silence.wav"), silence, sampleRate, 16);

    const auto silent = runRenderer ({ "sweep", path ("silence.wav"), "--out", path ("one"), "--vary", "drive=0,6", "--match-loudness" });
    ASSERT_EQ (silent.exitCode, 0) << silent.output;
    const juce::String unmeasurable = "warning: the input's loudness cannot be measured (silence, or shorter than 400 ms); "
                                      "the output's level is left as rendered (0 dB)";
    const auto lines = juce::StringArray::fromLines (silent.output);
    // Whole lines are counted. Two settings are rendered, so a warning given by setting would be
    // found twice, or not at all if it had a prefix.
    EXPECT_EQ (std::count (lines.begin(), lines.end(), unmeasurable), 1) << silent.output;

    // Output +12 clips 24 bits; Output 0 does not.
    const auto clipping = runRenderer ({ "sweep", path ("in.wav"), "--out", path ("four"), "--vary", "output=0,12" });
    ASSERT_EQ (clipping.exitCode, 0) << clipping.output;
    // The prefix names the setting that clips; the next check makes sure that the other one is not
    // named.
    EXPECT_TRUE (clipping.output.contains ("warning: output=12: the output peaks at +")) << clipping.output;
    EXPECT_FALSE (clipping.output.contains ("output=0:")) << clipping.output;

    // Without --keep-audio the figures are still those of the 24-bit file it would keep: clipped.
    const auto entries = juce::JSON::parse (file ("four").getChildFile ("sweep.json"))["settings"];
    // Entry 1 is output=12. A peak above 0 dBFS here would mean that the figures were taken before
    // the samples were brought to 24 bits.
    EXPECT_LE (static_cast<double> (entries[1]["output_loudness"]["sample_peak_dbfs"]), 0.0);
}

// Every kept render waits in its temporary file until the last one is done: the largest grid too.
TEST_F (Sweep, TheLargestGridKeepsEveryRender)
{
    // 2400 frames are about 54 ms, which keeps 256 renders quick. That is also below the 400 ms a
    // loudness measurement needs, and the sweep must still succeed.
    writeAudioFile (file ("short.wav"), test::makeSignal (1, 2400), sampleRate, 16);
    const auto run = runRenderer ({ "sweep", path ("short.wav"), "--out", path ("one"), "--vary", "drive=0:15:1",
                                    "--vary", "texture=0:15:1", "--keep-audio", "-j", "4" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // 16 drives x 16 textures = 256 renders, plus sweep.json, sweep.png and sweep.tsv.
    EXPECT_EQ (contents ("one").size(), 256 + 3);
}
