// Catalogues through the built program: manifests checked line by line before anything renders,
// and shards that between them render every job once.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
    class Manifest : public ScratchFolder
    {
    protected:
        void SetUp() override
        {
            file ("out").createDirectory();
            writeAudioFile (file ("in.wav"), test::makeSignal (1, 2000), 44100.0, 16);
            writeAudioFile (file ("other.wav"), test::makeSignal (2, 2000), 44100.0, 16);
        }

        ProgramRun runManifest (const juce::String& text, const juce::StringArray& extra = {}) const
        {
            file ("jobs.tsv").replaceWithText (text, false, false, "\n");
            auto arguments = juce::StringArray { "--manifest", file ("jobs.tsv").getFullPathName() };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }
    };
}

TEST_F (Manifest, EveryLineIsCheckedBeforeAnythingRenders)
{
    const auto good = juce::String ("in.wav\tout/a.wav\tdrive=6\n");

    struct Case
    {
        const char* description;
        juce::String badLines;   // after two good lines
        juce::String message;
    };

    const Case cases[] {
        { "one column", "in.wav\n", "manifest line 3: wants an input and an output, separated by a tab" },
        { "an empty column", "in.wav\t\tdrive=3\n", "manifest line 3: column 2 is empty" },
        { "an empty setting after a tab", "in.wav\tout/c.wav\tdrive=3\t\n", "manifest line 3: column 4 is empty" },
        { "a setting without =", "in.wav\tout/c.wav\tdrive\n", "manifest line 3: column 3 wants ID=VALUE" },
        { "an unknown ID", "in.wav\tout/c.wav\tcolour=R\n", "manifest line 3: unknown parameter 'colour'" },
        { "an unknown preset", "in.wav\tout/c.wav\tpreset=Warm\n", "manifest line 3: no factory preset 'Warm'; there are 'Master Glue'" },
        { "two presets", "in.wav\tout/c.wav\tpreset=Master Glue\tpreset=Warm Master\n", "manifest line 3: names two presets" },
        { "a mode not in the list", "in.wav\tout/c.wav\tcolor=r\n", "manifest line 3: color must be one of N, R, S, O" },
        { "a number that is not one", "in.wav\tout/c.wav\tdrive=loud\n", "manifest line 3: drive wants a number" },
        { "an output format not written", "in.wav\tout/c.mp3\n", "manifest line 3: the output out/c.mp3 is not a WAV, AIFF or FLAC file" },
        { "an output written twice", "other.wav\tout/a.wav\n", "manifest line 3: the output " + file ("out/a.wav").getFullPathName() + " is written by line 2 too" },
        { "an output that another line reads", "other.wav\tout/d.wav\nout/d.wav\tout/e.wav\n",
          "manifest line 3: the output " + file ("out/d.wav").getFullPathName() + " is the input of line 4" },
        { "an output that is its own input", "in.wav\tin.wav\n", "manifest line 3: the output " + file ("in.wav").getFullPathName() + " is the input of line 2" },
        { "a line over the length limit", "in.wav\tout/c.wav\tdrive=" + juce::String::repeatedString ("1", 17000) + "\n", "manifest line 3: longer than 16384 bytes" },
        { "no jobs at all", "", "lists no jobs" },
    };

    for (const auto& testCase : cases)
    {
        const auto text = juce::String (testCase.badLines.isEmpty() ? "# nothing\n\n" : "# catalogue\n" + good) + testCase.badLines;
        const auto run = runManifest (text);

        EXPECT_EQ (run.exitCode, 2) << testCase.description << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << testCase.description << ": " << testCase.message << "\n" << run.output;
        EXPECT_TRUE (contents ("out").isEmpty()) << testCase.description;
    }

    // Comments, blank lines, CRLF ends and settings that override --set all pass.
    const auto run = runManifest ("# catalogue\r\n\r\nin.wav\tout/a.wav\tdrive=6\r\n   \n" + file ("other.wav").getFullPathName() + "\tout/b.flac\n",
                                  { "--set", "drive=2", "--report", file ("report.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (contents ("out"), juce::StringArray ({ "a.wav", "b.flac" }));

    const auto report = juce::JSON::parse (file ("report.json"));
    EXPECT_EQ (report["files"][0]["manifest_line"], juce::var (3));
    EXPECT_EQ (report["files"][0]["settings"]["drive"].toString(), "6");
    EXPECT_EQ (report["files"][1]["manifest_line"], juce::var (5));
}

// A line's preset comes after the run's --set defaults and before the line's own values, wherever
// its column: the file is the one a single render with the same final settings writes.
TEST_F (Manifest, PresetColumnIsAppliedBeforeTheLinesOwnSettings)
{
    const auto run = runManifest ("in.wav\tout/a.wav\tdrive=5\tpreset=Warm Master\n",
                                  { "--set", "oversample=2x", "--set", "texture=10", "--report", file ("report.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto single = runRenderer (juce::StringArray { file ("in.wav").getFullPathName(), file ("single.wav").getFullPathName(),
                                                         "--preset", "Warm Master", "--set", "oversample=2x", "--set", "drive=5" });
    ASSERT_EQ (single.exitCode, 0) << single.output;

    juce::MemoryBlock fromManifest, alone;
    ASSERT_TRUE (file ("out/a.wav").loadFileAsData (fromManifest) && file ("single.wav").loadFileAsData (alone));
    EXPECT_EQ (fromManifest, alone);
    EXPECT_EQ (juce::JSON::parse (file ("report.json"))["files"][0]["settings"]["preset"].toString(), "Warm Master");
}

TEST_F (Manifest, WrongCommandLinesAreRefused)
{
    file ("jobs.tsv").replaceWithText ("in.wav\tout/a.wav\n");
    const auto manifest = file ("jobs.tsv").getFullPathName();

    const std::pair<juce::StringArray, const char*> cases[] {
        { { "--manifest", manifest, "--out-dir", file ("out").getFullPathName() }, "--manifest names every input and output; drop --out-dir" },
        { { "--manifest", manifest, "in.wav" }, "drop 'in.wav'" },
        { { "--manifest", manifest, "--shard", "0/3" }, "--shard wants K/N" },
        { { "--manifest", manifest, "--shard", "4/3" }, "--shard wants K/N" },
        { { "--manifest", manifest, "--shard", "3" }, "--shard wants K/N" },
        { { "--manifest", manifest, "--shard", "1/x" }, "--shard wants K/N" },
        { { file ("in.wav").getFullPathName(), file ("out/a.wav").getFullPathName(), "--shard", "1/2" }, "--shard works on a batch" },
        { { file ("in.wav").getFullPathName(), file ("out/a.wav").getFullPathName(), "--skip-existing" }, "--skip-existing works on a batch" },
        { { "--manifest", file ("missing.tsv").getFullPathName() }, "cannot read the manifest" },
    };

    for (const auto& [arguments, message] : cases)
    {
        const auto run = runRenderer (arguments);
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (message)) << message << "\n" << run.output;
        EXPECT_TRUE (contents ("out").isEmpty()) << arguments.joinIntoString (" ");
    }
}

TEST_F (Manifest, ShardsRenderEveryJobExactlyOnce)
{
    constexpr int numJobs = 20;
    juce::String text;

    for (int job = 1; job <= numJobs; ++job)
        text << "in.wav\tout/" << job << ".wav\n";

    file ("jobs.tsv").replaceWithText (text);

    for (int count = 1; count <= 7; ++count)
    {
        file ("out").deleteRecursively();
        file ("out").createDirectory();
        juce::StringArray seen;

        for (int index = 1; index <= count; ++index)
        {
            const auto shard = juce::String (index) + "/" + juce::String (count);
            // Without --force, a job rendered by two shards would fail in the second.
            const auto run = runRenderer ({ "--manifest", file ("jobs.tsv").getFullPathName(), "--shard", shard });
            ASSERT_EQ (run.exitCode, 0) << shard << "\n" << run.output;

            juce::StringArray expected;

            for (int job = index; job <= numJobs; job += count)
                expected.add (juce::String (job) + ".wav");

            juce::StringArray added;

            for (const auto& name : contents ("out"))
                if (! seen.contains (name))
                    added.add (name);

            added.sort (true);
            expected.sort (true);
            EXPECT_EQ (added, expected) << shard;
            seen = contents ("out");
        }

        EXPECT_EQ (seen.size(), numJobs) << "over " << count << " shards";
    }
}
