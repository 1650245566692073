// The renderer's loudness figures as a user meets them: the summary line, --report and
// --match-loudness, run through the built program.

#include "loudness/LoudnessMeter.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 44100.0;

    // Bare names such as in.wav stand for files in the scratch folder. A render is judged by its
    // exit code and printed text, by its JSON report and by the files read back from disk.
    class LoudnessRender : public ScratchFolder
    {
    protected:
        // Only the two file names are turned into full paths. The extra arguments pass through
        // unchanged, so an option that names a file, such as --report, needs path() at the call.
        ProgramRun render (const juce::String& in, const juce::String& out, const juce::StringArray& extra)
        {
            juce::StringArray arguments { path (in), path (out) };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }

        LoudnessFigures figuresOf (const juce::String& name) const
        {
            const auto audio = readAudioFile (file (name));
            return measureLoudness (audio.samples, audio.sampleRate);
        }

        // Text that does not parse gives a void var. A JSON null reads as void too, which is how a
        // figure that could not be measured is recognised.
        juce::var report (const juce::String& name) const { return juce::JSON::parse (file (name)); }
    };

    // Two seconds: enough 400 ms blocks for a steady integrated loudness.
    juce::AudioBuffer<float> twoSeconds (float gain = 1.0f)
    {
        // 2 * 44100 = 88200 frames in each of two channels. This is under the 3 s that a loudness
        // range needs, so such a file has no range figure.
        auto signal = test::makeSignal (2, static_cast<int> (2 * sampleRate));
        signal.applyGain (gain);
        return signal;
    }

    juce::var firstFile (const juce::var& report)
    {
        return report["files"][0];
    }

    // The summary's way of writing a figure of the report: one decimal, or "unmeasurable".
    juce::String asSummaryShowsIt (const juce::var& value)
    {
        return value.isVoid() ? juce::String ("unmeasurable") : juce::String (static_cast<double> (value), 1);
    }
}

// Renders one driven input unmatched, as 32-bit float, and then matched at each bit depth. The
// unmatched file shows that the drive moved the loudness and that matching changed nothing but the
// level.
TEST_F (LoudnessRender, MatchedOutputHasTheInputsLoudnessAndIsTheRenderScaled)
{
    writeAudioFile (file ("in.wav"), twoSeconds (0.5f), sampleRate, 24);
    const juce::StringArray driven { "--set", "drive=18", "--set", "color=R", "--set", "oversample=2x" };

    auto plainArguments = driven;
    plainArguments.addArray ({ "--bits", "32f" });
    ASSERT_EQ (render ("in.wav", "plain.wav", plainArguments).exitCode, 0);

    for (const auto* bits : { "32f", "24", "16" })
    {
        // --force is needed from the second pass on, because matched.wav and report.json are left
        // from the pass before.
        auto arguments = driven;
        arguments.addArray ({ "--match-loudness", "--bits", bits, "--report", path ("report.json"), "--force" });
        const auto run = render ("in.wav", "matched.wav", arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto input = figuresOf ("in.wav");
        EXPECT_NEAR (figuresOf ("matched.wav").integratedLufs, input.integratedLufs, 0.1) << bits;
        // Without a clear shift the check above would prove little: a gain near 0 dB would pass it
        // too.
        EXPECT_GT (std::abs (figuresOf ("plain.wav").integratedLufs - input.integratedLufs), 3.0) << "the drive should have changed the loudness";

        // The figures are those of the file written, after the gain and the rounding.
        const auto written = figuresOf ("matched.wav");
        // With a tolerance of 1e-9 the reported figures have to come from the samples as stored; a
        // peak merely worked out as the old one plus the gain would hardly land that close at 16
        // bits.
        const auto reported = firstFile (report ("report.json"))["output_loudness"];
        EXPECT_NEAR (static_cast<double> (reported["integrated_lufs"]), written.integratedLufs, 1e-9) << bits;
        EXPECT_NEAR (static_cast<double> (reported["true_peak_dbtp"]), written.truePeakDbtp, 1e-9) << bits;

        const auto match = firstFile (report ("report.json"))["loudness_match"];
        EXPECT_NEAR (static_cast<double> (match["true_peak_dbtp"]), written.truePeakDbtp, 1e-9) << bits;
        // The gain may go either way and juce::String writes no plus sign. A gain of -3.2 is found
        // by the first text below, one of 2.5 by the second, "gain +2.5".
        const auto gainText = juce::String (static_cast<double> (match["gain_db"]), 1);
        EXPECT_TRUE (run.output.contains ("gain " + gainText + " dB to match the loudness")
                     || run.output.contains ("gain +" + gainText + " dB to match the loudness")) << run.output;

        // Exactly the unmatched render times the one factor, before any rounding to the bit depth.
        if (juce::String (bits) == "32f")
        {
            // Narrowed to float because applyGain() takes a float here. A difference of exactly 0
            // then requires the renderer to have multiplied by this same value, once.
            const auto factor = static_cast<float> (static_cast<double> (match["gain_factor"]));
            const auto plain = readAudioFile (file ("plain.wav")).samples;
            auto expected = plain;
            expected.applyGain (factor);
            EXPECT_EQ (largestDifference (readAudioFile (file ("matched.wav")).samples, expected), 0.0f);
        }
    }
}

// The ceiling only decides whether a warning is printed. Each case must still exit with 0 and
// write its file.
TEST_F (LoudnessRender, TruePeakOverTheCeilingIsWrittenWithAWarning)
{
    struct Case
    {
        const char* description;
        float inputGain;
        juce::StringArray extra;
        const char* warning; // nullptr: none
    };

    // A gain of 0.5 is about -6 dB, 2.0 about +6 dB. The first two cases use the same input and
    // differ in the ceiling alone. The last one checks that the value may follow an equals sign
    // and carry its unit.
    const Case cases[] {
        { "under the default ceiling", 0.5f, {}, nullptr },
        { "over a lower ceiling", 0.5f, { "--ceiling", "-20" }, "over the ceiling of -20.0 dBTP; it is written as it is, not limited" },
        { "over the default ceiling, in float", 2.0f, {}, "over the ceiling of 0.0 dBTP; it is written as it is, not limited" },
        { "a ceiling written with its unit", 0.5f, { "--ceiling=-20 dBTP" }, "over the ceiling of -20.0 dBTP" },
    };

    for (const auto& testCase : cases)
    {
        // JUCE writes a 32-bit WAV as floating point, so samples beyond 1.0 reach the renderer
        // unclipped; an integer format would cut them off at full scale.
        writeAudioFile (file ("in.wav"), twoSeconds (testCase.inputGain), sampleRate, 32);
        juce::StringArray arguments { "--set", "mix=0", "--match-loudness", "--force", "--report", path ("report.json") };
        arguments.addArray (testCase.extra);
        const auto run = render ("in.wav", "out.wav", arguments);

        EXPECT_EQ (run.exitCode, 0) << testCase.description << "\n" << run.output;
        EXPECT_TRUE (file ("out.wav").existsAsFile()) << testCase.description;
        // Compared both ways: a case that expects no text must print no warning of any kind.
        EXPECT_EQ (run.output.contains ("warning: "), testCase.warning != nullptr) << testCase.description << "\n" << run.output;

        if (testCase.warning != nullptr)
        {
            EXPECT_TRUE (run.output.contains (testCase.warning)) << testCase.description << "\n" << run.output;
            // The number is taken from the report, so the summary has to agree with it. A value of
            // 1.52 is looked for as "+1.5", one of -5.98 as "-6.0".
            const auto truePeak = static_cast<double> (firstFile (report ("report.json"))["loudness_match"]["true_peak_dbtp"]);
            EXPECT_TRUE (run.output.contains ("true peak is " + juce::String (truePeak > 0.0 ? "+" : "") + juce::String (truePeak, 1) + " dBTP"))
                << testCase.description << "\n" << run.output;
        }

        // Nothing is limited: a float output keeps its peaks over full scale.
        if (testCase.inputGain > 1.0f)
            EXPECT_GT (readAudioFile (file ("out.wav")).samples.getMagnitude (0, 0, static_cast<int> (sampleRate)), 1.0f);
    }
}

TEST_F (LoudnessRender, UnmeasurableInputsKeepTheRenderedLevel)
{
    struct Case
    {
        const char* description;
        juce::AudioBuffer<float> audio;
    };

    // An AudioBuffer's samples are not set when it is allocated, so clear() is what makes this
    // silence.
    juce::AudioBuffer<float> silence (2, static_cast<int> (sampleRate));
    silence.clear();

    // The cases fail for different reasons. One second is long enough for 400 ms blocks, but
    // silence has no level to average; 0.1 * 44100 = 4410 frames are a quarter of one block of
    // 17640.
    const Case cases[] {
        { "one second of silence", silence },
        { "100 ms of signal", test::makeSignal (2, static_cast<int> (0.1 * sampleRate)) },
    };

    for (const auto& testCase : cases)
    {
        writeAudioFile (file ("in.wav"), testCase.audio, sampleRate, 24);
        const juce::StringArray settings { "--set", "drive=12", "--bits", "32f", "--force" };

        ASSERT_EQ (render ("in.wav", "plain.wav", settings).exitCode, 0) << testCase.description;

        auto arguments = settings;
        arguments.addArray ({ "--match-loudness", "--report", path ("report.json") });
        const auto run = render ("in.wav", "matched.wav", arguments);

        EXPECT_EQ (run.exitCode, 0) << testCase.description << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("warning: the input's loudness cannot be measured (silence, or shorter than 400 ms); "
                                          "the output's level is left as rendered (0 dB)")) << testCase.description << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("loudness unmeasurable -> unmeasurable LUFS")) << testCase.description << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("gain 0.0 dB to match the loudness")) << testCase.description << "\n" << run.output;

        const auto files = firstFile (report ("report.json"));
        EXPECT_TRUE (files["input_loudness"]["integrated_lufs"].isVoid()) << testCase.description;
        EXPECT_TRUE (files["output_loudness"]["range_lu"].isVoid()) << testCase.description;
        EXPECT_EQ (static_cast<double> (files["loudness_match"]["gain_db"]), 0.0) << testCase.description;
        // No difference at all means that the fallback of 0 dB leaves each sample exactly as it
        // was rendered.
        EXPECT_EQ (largestDifference (readAudioFile (file ("matched.wav")).samples, readAudioFile (file ("plain.wav")).samples), 0.0f)
            << testCase.description;
    }
}

TEST_F (LoudnessRender, ReportHoldsTheFiguresOfTheSummary)
{
    // Four seconds hold a full 3 s window, so there is a range to compare. The single channel
    // brings in the dual mono weighting checked below.
    writeAudioFile (file ("in.flac"), test::makeSignal (1, static_cast<int> (4 * sampleRate)), sampleRate, 16);
    const auto run = render ("in.flac", "out.wav", { "--set", "drive=9", "--set", "oversample=4x", "--report", path ("report.json") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto parsed = report ("report.json");
    ASSERT_TRUE (parsed.isObject()) << file ("report.json").loadFileAsString();
    EXPECT_EQ (parsed["parameters"]["drive"].toString(), "9.00");
    EXPECT_EQ (parsed["parameters"]["oversample"].toString(), "4x");
    EXPECT_EQ (static_cast<int> (parsed["block_size"]), 512);

    const auto rendered = firstFile (parsed);
    EXPECT_EQ (rendered["output"].toString(), path ("out.wav"));
    EXPECT_EQ (static_cast<int> (rendered["channels"]), 1);
    EXPECT_EQ (rendered["channel_weighting"].toString(), "dual mono");
    EXPECT_GT (static_cast<double> (rendered["render_seconds"]), 0.0);
    EXPECT_TRUE (run.output.contains (rendered["frames"].toString() + " frames")) << run.output;
    EXPECT_TRUE (run.output.contains ("latency " + rendered["latency_removed_samples"].toString() + " samples removed")) << run.output;
    // The text check above would also pass with a latency of 0; this makes sure there was a delay
    // to remove.
    EXPECT_GT (static_cast<int> (rendered["latency_removed_samples"]), 0);

    const std::pair<const char*, const char*> figures[] {
        { "loudness", "integrated_lufs" }, { "range", "range_lu" }, { "true peak", "true_peak_dbtp" }, { "peak", "sample_peak_dbfs" },
    };

    for (const auto& [label, key] : figures)
    {
        // Both sides are rebuilt from the report, as in "loudness -14.0 -> -11.0", so the two must
        // agree to the decimal shown.
        const auto shown = juce::String (label) + " " + asSummaryShowsIt (rendered["input_loudness"][key]) + " -> "
                           + asSummaryShowsIt (rendered["output_loudness"][key]);
        EXPECT_TRUE (run.output.contains (shown)) << shown << "\n" << run.output;
    }

    // The file's own figures, measured apart from the renderer.
    EXPECT_NEAR (static_cast<double> (rendered["output_loudness"]["integrated_lufs"]), figuresOf ("out.wav").integratedLufs, 0.01);
}

// Each case must be turned down before anything is written. The cases share one folder with no
// tidying between them, so each relies on the earlier ones having left it as it was.
TEST_F (LoudnessRender, ReportIsRefusedWhereItWouldHarmAFile)
{
    writeAudioFile (file ("in.wav"), twoSeconds(), sampleRate, 16);
    file ("kept.json").replaceWithText ("keep me");

    struct Case
    {
        const char* description;
        juce::StringArray arguments;
        const char* message;
    };

    // out.wav and s.state do not exist yet, so those clashes have to be found by comparing the
    // names given, not by looking for a file. The last value, -1x, starts like a number and must
    // still be refused.
    const Case cases[] {
        { "the output", { path ("in.wav"), path ("out.wav"), "--report", path ("out.wav") }, "would overwrite a file this run reads or writes" },
        { "the input", { path ("in.wav"), path ("out.wav"), "--report", path ("in.wav") }, "would overwrite a file this run reads or writes" },
        { "the saved state", { path ("in.wav"), path ("out.wav"), "--report", path ("s.state"), "--save-state", path ("s.state") },
          "--report and --save-state name the same file" },
        { "an existing file without --force", { path ("in.wav"), path ("out.wav"), "--report", path ("kept.json") }, "already exists; add --force" },
        { "a ceiling without --match-loudness", { path ("in.wav"), path ("out.wav"), "--ceiling", "-1" }, "add --match-loudness" },
        { "a ceiling that is not a number", { path ("in.wav"), path ("out.wav"), "--match-loudness", "--ceiling", "-1x" }, "--ceiling wants" },
    };

    for (const auto& testCase : cases)
    {
        const auto run = runRenderer (testCase.arguments);
        EXPECT_NE (run.exitCode, 0) << testCase.description;
        EXPECT_TRUE (run.output.contains (testCase.message)) << testCase.description << "\n" << run.output;
        EXPECT_FALSE (file ("out.wav").exists()) << testCase.description;
        EXPECT_FALSE (file ("s.state").exists()) << testCase.description;
        EXPECT_EQ (file ("kept.json").loadFileAsString(), "keep me") << testCase.description;
        // The two are in.wav and kept.json. The count also catches a leftover under a name not
        // asked about above, such as a temporary file.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << testCase.description;
    }
}

// A single render measures on a second thread where it may use more than one core (as here on any
// machine with two); a batch never does. Long enough for the blocks to go round the thread's ring
// many times, the figures must be the same to the last digit.
TEST_F (LoudnessRender, FiguresMeasuredOnASecondThreadAreThoseOfABatch)
{
    writeAudioFile (file ("in.wav"), test::makeSignal (2, static_cast<int> (12 * sampleRate)), sampleRate, 24);
    file ("batch").createDirectory();
    const auto single = render ("in.wav", "out.wav", { "--report", path ("single.json") });
    ASSERT_EQ (single.exitCode, 0) << single.output;
    const auto batch = runRenderer ({ path ("in.wav"), "--out-dir", path ("batch"), "-j", "1", "--report", path ("batch.json") });
    ASSERT_EQ (batch.exitCode, 0) << batch.output;

    // Compared as JSON text, so a change in the last digit written fails.
    for (const auto* side : { "input_loudness", "output_loudness" })
        EXPECT_EQ (juce::JSON::toString (firstFile (report ("single.json"))[side]),
                   juce::JSON::toString (firstFile (report ("batch.json"))[side])) << side;

    // The audio must match as well, byte for byte: measuring only reads the samples.
    EXPECT_TRUE (file ("out.wav").hasIdenticalContentTo (file ("batch").getChildFile ("in.wav")));
}
