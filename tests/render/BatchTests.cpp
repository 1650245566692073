// Batch renders (IN... --out-dir DIR) through the built program: which files are written, what
// is said about each, and that nothing that existed is touched.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"
#include "terminal/ParallelJobs.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>

namespace
{
    // The first case's expected messages spell this rate out as 44100 Hz, so the two change
    // together.
    constexpr double sampleRate = 44100.0;

    // The tree SetUp writes is the shared input of the TEST_F cases below. Its names, lengths and
    // depths recur in their expected messages and listings, so a change here changes those too.
    class BatchRender : public ScratchFolder
    {
    protected:
        void SetUp() override
        {
            file ("music").createDirectory();
            // The three lengths differ (30000, 7000 and 5000 frames), so an output holding another
            // input's audio shows up in the frame counts.
            writeAudioFile (file ("music/a.wav"), test::makeSignal (2, 30000), sampleRate, 16);
            writeAudioFile (file ("music/b.flac"), test::makeSignal (1, 7000), sampleRate, 24);
            writeAudioFile (file ("music/c.aif"), test::makeSignal (2, 5000), sampleRate, 16);
            file ("music/notes.txt").replaceWithText ("not audio");
            // Real audio, like sub/d.wav below: when the folder case leaves these two out, it is
            // for their name or place, not because they could not be read.
            writeAudioFile (file ("music/.hidden.wav"), test::makeSignal (1, 3000), sampleRate, 16);
            file ("music/sub").createDirectory();
            writeAudioFile (file ("music/sub/d.wav"), test::makeSignal (1, 3000), sampleRate, 16);
            file ("other").createDirectory();
            writeAudioFile (file ("other/a.wav"), test::makeSignal (1, 3000), sampleRate, 16);
            // The name says audio and the content does not, so the failure comes from reading it.
            // It lies outside music/, so that giving that folder as input still succeeds.
            file ("bad.wav").replaceWithText ("RIFF, but not really");
        }
    };
}

// Each case runs the renderer once into a freshly emptied out/ and compares the exit code, the
// whole listing of out/, so that a stray extra file fails too, and fragments of the printed text.
// The checks are EXPECTs, so one failing case does not hide the next.
TEST_F (BatchRender, EachFileIsRenderedOrNamedWithItsReason)
{
    // Nothing ever writes to this FIFO, and a plain open of one for reading waits for a writer, so
    // a renderer that opened it without looking would hang instead of giving the message expected
    // below.
    ASSERT_EQ (::mkfifo (path ("pipe").toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* description;
        juce::StringArray inputs;        // below the test folder
        juce::StringArray extra;
        int exitCode;
        juce::StringArray messages;
        juce::StringArray outputs;       // what out/ holds afterwards
    };

    // The table sits inside the test because its messages contain full paths, which need the
    // fixture's folder. The word "existing" in a description steers the loop: it decides whether
    // out/b.flac is planted beforehand, so a new case must use or avoid it on purpose.
    const Case cases[] {
        { "three good files in mixed formats", { "music/a.wav", "music/b.flac", "music/c.aif" }, {}, 0,
          { "a.wav (44100 Hz, stereo, 16-bit, 30000 frames)", "b.flac (44100 Hz, mono, 24-bit, 7000 frames)",
            "c.aif (44100 Hz, stereo, 16-bit, 5000 frames)", "3 of 3 files rendered" },
          { "a.wav", "b.flac", "c.aif" } },
        { "an unreadable file does not stop the others", { "music/a.wav", "bad.wav", "music/c.aif" }, { "-j", "1" }, 1,
          { "failed: bad.wav: cannot read " + juce::String (path ("bad.wav")) + ": not an audio file", "2 of 3 files rendered, 1 failed" },
          { "a.wav", "c.aif" } },
        { "a missing file and a format not written", { "music/a.wav", "missing.wav", "music/notes.txt" }, {}, 1,
          { "failed: missing.wav: cannot read", "failed: notes.txt: a batch keeps each file's format", "1 of 3 files rendered, 2 failed" },
          { "a.wav" } },
        { "a missing folder and a FIFO are named as such", { "music/a.wav", "albm/", "pipe" }, {}, 1,
          { "failed: albm: cannot read " + juce::String (path ("albm")) + ": no such file",
            "failed: pipe: cannot read " + juce::String (path ("pipe")) + ": it is a FIFO", "1 of 3 files rendered, 2 failed" },
          { "a.wav" } },
        { "an existing output is kept without --force", { "music/a.wav", "music/b.flac" }, {}, 1,
          { "failed: b.flac: " + juce::String (path ("out/b.flac")) + " already exists; add --force to replace it", "a.wav (" },
          { "a.wav", "b.flac" } },
        { "a clash of output names renders nothing", { "music/a.wav", "music/c.aif", "other/a.wav" }, {}, 1,
          { juce::String (path ("music/a.wav")) + " and " + path ("other/a.wav") + " would both be written to " + path ("out/a.wav")
            + "; nothing was rendered" },
          {} },
        { "a folder gives its audio files, not hidden, not in subfolders", { "music" }, { "-j", "4" }, 0,
          { "a.wav (", "b.flac (", "c.aif (", "3 of 3 files rendered" },
          { "a.wav", "b.flac", "c.aif" } },
    };

    for (const auto& testCase : cases)
    {
        file ("out").deleteRecursively();
        file ("out").createDirectory();
        const auto existing = juce::String ("keep me");

        // Text instead of audio makes a write to the file visible, as the planted content is
        // compared after the run. It takes the name that b.flac's render would get.
        if (juce::String (testCase.description).contains ("existing"))
            file ("out/b.flac").replaceWithText (existing);

        juce::StringArray arguments;

        for (const auto& input : testCase.inputs)
            arguments.add (path (input));

        arguments.addArray ({ "--out-dir", path ("out"), "--set", "drive=6" });
        arguments.addArray (testCase.extra);
        const auto run = runRenderer (arguments);

        EXPECT_EQ (run.exitCode, testCase.exitCode) << testCase.description << "\n" << run.output;
        EXPECT_EQ (contents ("out"), testCase.outputs) << testCase.description << "\n" << run.output;

        for (const auto& message : testCase.messages)
            EXPECT_TRUE (run.output.contains (message)) << testCase.description << ": " << message << "\n" << run.output;

        if (juce::String (testCase.description).contains ("existing"))
            EXPECT_EQ (file ("out/b.flac").loadFileAsString(), existing) << testCase.description;

        // Outputs keep their input's format and depth.
        for (const auto& output : testCase.outputs)
            if (! juce::String (testCase.description).contains ("existing") || output != "b.flac")
            {
                // The input is looked up under music/ by the output's name, which works because
                // the cases that expect outputs take them from there; for a.wav both sides must
                // give 30000 frames. The planted b.flac is skipped above since it holds text, not
                // audio.
                const auto written = readAudioFile (file ("out/" + output));
                const auto original = readAudioFile (file ("music/" + output));
                EXPECT_EQ (written.formatName, original.formatName) << testCase.description << ": " << output;
                EXPECT_EQ (written.bits, original.bits) << testCase.description << ": " << output;
                EXPECT_EQ (written.samples.getNumSamples(), original.samples.getNumSamples()) << testCase.description << ": " << output;
            }
    }
}

// Each file keeps its format unless --format chooses one; a lossy input becomes 24-bit FLAC.
TEST_F (BatchRender, OutputsTakeTheChosenFormatAndLossyInputsBecomeFlac)
{
    file ("lossy").createDirectory();
    writeAudioFile (file ("lossy/e.mp3"), test::makeSignal (2, 9000), sampleRate, 0);
    // The bytes remain those of the MP3 written a line earlier; only the name changes, so this
    // input is MPEG audio under the .mp2 extension.
    ASSERT_TRUE (file ("lossy/e.mp3").moveFileTo (file ("lossy/e.mp2")));
    writeAudioFile (file ("lossy/f.mp3"), test::makeSignal (1, 9000), sampleRate, 0);
    writeAudioFile (file ("lossy/g.ogg"), test::makeSignal (2, 9000), sampleRate, 0);

    struct Written
    {
        const char* name;
        const char* format;
        int bits;
    };

    const struct
    {
        juce::StringArray inputs;
        juce::StringArray extra;
        // The lossy file's output has to come last in each list, because the check for the warning
        // looks at the last entry's format alone. The same 32-bit float input gives 24 bits in
        // FLAC, which holds no more, 32 in WAV, and 16 in AIFF where --bits asks for it.
        std::vector<Written> outputs;
    } cases[] {
        { { "lossy" }, {}, { { "e.flac", "FLAC file", 24 }, { "f.flac", "FLAC file", 24 }, { "g.flac", "FLAC file", 24 } } },
        { { "music/a.wav", "music/c.aif", "lossy/f.mp3" }, { "--format", "flac" },
          { { "a.flac", "FLAC file", 16 }, { "c.flac", "FLAC file", 16 }, { "f.flac", "FLAC file", 24 } } },
        { { "music/a.wav", "music/b.flac", "lossy/g.ogg" }, { "--format", "aiff", "--bits", "16" },
          { { "a.aiff", "AIFF file", 16 }, { "b.aiff", "AIFF file", 16 }, { "g.aiff", "AIFF file", 16 } } },
        { { "music/b.flac", "lossy/e.mp2" }, { "--format=wav" }, { { "b.wav", "WAV file", 24 }, { "e.wav", "WAV file", 32 } } },
    };

    for (const auto& testCase : cases)
    {
        file ("out").deleteRecursively();
        file ("out").createDirectory();
        juce::StringArray arguments;

        for (const auto& input : testCase.inputs)
            arguments.add (path (input));

        arguments.addArray ({ "--out-dir", path ("out") });
        arguments.addArray (testCase.extra);
        const auto run = runRenderer (arguments);
        const auto description = arguments.joinIntoString (" ");
        ASSERT_EQ (run.exitCode, 0) << description << "\n" << run.output;

        juce::StringArray names;

        for (const auto& output : testCase.outputs)
        {
            names.add (output.name);
            const auto written = readAudioFile (file ("out").getChildFile (output.name));
            EXPECT_EQ (written.formatName, output.format) << description << ": " << output.name;
            EXPECT_EQ (written.bits, output.bits) << description << ": " << output.name;
        }

        EXPECT_EQ (contents ("out"), names) << description;

        // Where FLAC takes a lossy file at 24 bits, one line says so for the whole batch.
        const auto lossyToFlac = juce::String (testCase.outputs.back().format) == "FLAC file";
        const juce::String warning ("FLAC file holds at most 24-bit integers: the 32-bit float input is written as 24-bit");
        // The position is -1 when the text is absent, so the warning is required for the first two
        // cases, which end in FLAC, and forbidden for the AIFF and WAV ones.
        EXPECT_EQ (run.output.indexOf (warning) >= 0, lossyToFlac) << description << "\n" << run.output;
        // Equal first and last positions mean at most one occurrence, and both are -1 when there
        // is none. The first case has three lossy inputs, so a warning per file would fail here.
        EXPECT_EQ (run.output.indexOf (warning), run.output.lastIndexOf (warning)) << description << "\n" << run.output;
    }
}

// The batch is rendered with one job and with four, then each input alone with the same settings,
// and the outputs are compared byte for byte, so state leaking from one file into another can
// show.
TEST_F (BatchRender, ParallelRendersAreTheSingleFileRenders)
{
    const juce::StringArray settings { "--set", "drive=12", "--set", "oversample=4x", "--set", "color=S", "--match-loudness" };

    for (const auto* jobs : { "1", "4" })
    {
        // Each job count gets its own folder, since a second batch into the same one would meet
        // existing files and fail without --force.
        const auto out = juce::String ("out-") + jobs;
        file (out).createDirectory();
        auto arguments = juce::StringArray { path ("music/a.wav"), path ("music/b.flac"), path ("music/c.aif"), "--out-dir", path (out), "-j", jobs };
        arguments.addArray (settings);
        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
    }

    for (const auto* name : { "a.wav", "b.flac", "c.aif" })
    {
        auto arguments = juce::StringArray { path ("music/" + juce::String (name)), path ("alone-" + juce::String (name)) };
        arguments.addArray (settings);
        ASSERT_EQ (runRenderer (arguments).exitCode, 0) << name;

        const auto alone = bytesOf ("alone-" + juce::String (name));
        // Guards the two comparisons below: if nothing had been written on either side, empty
        // blocks would compare as equal.
        EXPECT_GT (alone.getSize(), 1000u) << name;
        EXPECT_TRUE (bytesOf ("out-1/" + juce::String (name)) == alone) << name << " with -j 1";
        EXPECT_TRUE (bytesOf ("out-4/" + juce::String (name)) == alone) << name << " with -j 4";
    }
}

TEST_F (BatchRender, ReportAndStateCoverTheWholeBatch)
{
    file ("out").createDirectory();
    const auto run = runRenderer ({ path ("music/a.wav"), path ("bad.wav"), "--out-dir", path ("out"), "--set", "drive=3",
                                    "--report", path ("report.json"), "--save-state", path ("used.state") });
    EXPECT_EQ (run.exitCode, 1) << run.output;

    const auto report = juce::JSON::parse (file ("report.json"));
    // Stops the test before the entries are indexed; a report that does not parse gives size 0 and
    // ends here too.
    ASSERT_EQ (report["files"].size(), 2) << file ("report.json").loadFileAsString();
    EXPECT_EQ (report["files"][0]["output"].toString(), path ("out/a.wav"));
    // Ties the report to the printed line: the JSON figure rounded to one decimal must be what was
    // shown, so -14.23 in the report would need "-14.2 LUFS" in the output.
    EXPECT_TRUE (run.output.contains (juce::String (static_cast<double> (report["files"][0]["output_loudness"]["integrated_lufs"]), 1) + " LUFS"));
    EXPECT_EQ (report["files"][1]["input"].toString(), path ("bad.wav"));
    EXPECT_TRUE (report["files"][1]["error"].toString().contains ("not an audio file"));
    EXPECT_EQ (report["parameters"]["drive"].toString(), "3.00");

    // The expected state is built from drive at 3 alone and compared as whole bytes, so another
    // setting altered by the batch would fail, even though bad.wav made the run exit with 1.
    const auto state = stateWith ({ { "drive", "3" } });
    EXPECT_TRUE (bytesOf ("used.state") == state);
}

TEST_F (BatchRender, WholeBatchProblemsAreRefusedBeforeAnythingRenders)
{
    file ("out").createDirectory();
    file ("empty").createDirectory();
    file ("empty/notes.txt").replaceWithText ("not audio");

    // Full argument lists, each with a fragment of the message it must bring. In the third,
    // other/a.wav is both an input and the place where music/a.wav would land; in the one with
    // --report, the report's path is the one a.wav's own output takes.
    const std::pair<juce::StringArray, juce::String> cases[] {
        { { path ("music/a.wav"), "--out-dir", path ("music/notes.txt/out") }, "cannot make the folder" },
        { { path ("music/a.wav"), "--out-dir", path ("music/a.wav") }, "it exists and is not a folder" },
        { { path ("music/a.wav"), path ("other/a.wav"), "--out-dir", path ("other") },
          path ("music/a.wav") + " would be written over " + path ("other/a.wav") + ", another input; nothing was rendered" },
        { { path ("music/a.wav"), "--out-dir", path ("out"), "--format", "mp3" }, "--format wants wav, flac or aiff, not 'mp3'" },
        { { path ("music/a.wav"), "--out-dir", path ("out"), "--format", "flac", "--bits", "32f" }, "FLAC file cannot store 32-bit float samples" },
        { { path ("music/a.wav"), path ("out/a.flac"), "--format", "flac" }, "--format chooses the format of a batch's outputs" },
        { { path ("music/a.wav"), "--out-dir", path ("out"), "--target-loudness", "-20", "--save-state", path ("s.state") },
          "each file of a batch gets its own Output; --report has them, --save-state cannot" },
        { { path ("empty"), "--out-dir", path ("out") }, "no audio files to render" },
        { { "--out-dir", path ("out") }, "--out-dir needs at least one input" },
        { { path ("music/a.wav"), "--out-dir", path ("out"), "-j", "0" }, "-j wants a number of files" },
        { { path ("music/a.wav"), path ("out/a.wav"), "-j", "2" }, "add --out-dir DIR" },
        { { path ("music/a.wav"), "--out-dir", path ("out"), "--report", path ("out/a.wav") }, "would overwrite a file" },
        { { path ("music/a.wav"), "--out-dir", path ("out"), "--set", "colour=R" }, "colour" },
    };

    for (const auto& [arguments, message] : cases)
    {
        const auto run = runRenderer (arguments);
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (message)) << message << "\n" << run.output;
        // out/ is created once and not cleared between cases, as none may write to it; a file left
        // by one case fails those after it as well.
        EXPECT_TRUE (contents ("out").isEmpty()) << arguments.joinIntoString (" ");
    }
}

// The default -j is the number of cores the process may run on, as under taskset, not the machine's.
TEST (BatchJobs, DefaultFollowsTheCoresTheProcessMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ (::sched_getaffinity (0, sizeof (allowed), &allowed), 0);
    EXPECT_EQ (availableCores(), CPU_COUNT (&allowed));

    // Up to two cores, taken from the allowed set so that the narrowed mask is one the kernel
    // accepts. With a single allowed core the loop below runs once.
    std::vector<int> cores;

    for (int core = 0; core < CPU_SETSIZE && cores.size() < 2; ++core)
        if (CPU_ISSET (core, &allowed))
            cores.push_back (core);

    cpu_set_t narrowed;
    CPU_ZERO (&narrowed);

    for (const auto core : cores)
    {
        // The mask grows by one core a round: if cores 2, 3 and 5 are allowed, it is {2} and then
        // {2, 3}, so availableCores() must give 1 and then 2. It has to ask afresh at each call,
        // not keep its first answer.
        CPU_SET (core, &narrowed);
        ASSERT_EQ (::sched_setaffinity (0, sizeof (narrowed), &narrowed), 0);
        EXPECT_EQ (availableCores(), CPU_COUNT (&narrowed));
    }

    // Affinity passes to the processes a thread starts, so without this the tests and renders that
    // run later would be held to the narrowed cores.
    ASSERT_EQ (::sched_setaffinity (0, sizeof (allowed), &allowed), 0);
}
