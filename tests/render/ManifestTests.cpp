// Catalogues through the built program: manifests checked line by line before anything renders,
// and shards that between them render every job once.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Fixture for the catalogue tests. SetUp lays out one input of each kind the manifests name
    // and two sorts of alias, and runManifest writes a manifest into the same folder and hands it
    // to the renderer, so the short names in a manifest such as in.wav and out/a.wav are looked
    // for beside it.
    class Manifest : public ScratchFolder
    {
    protected:
        void SetUp() override
        {
            // The target of alias is the bare name "out", which the system resolves from the
            // folder holding the link. It therefore goes on working when a test deletes out and
            // makes it again.
            file ("out").createDirectory();
            ASSERT_EQ (::symlink ("out", path ("alias").toRawUTF8()), 0);
            // A link to nothing under two names: link(2) makes a second name of the link itself.
            ASSERT_EQ (::symlink ("nothing.wav", path ("broken.wav").toRawUTF8()), 0);
            ASSERT_EQ (::link (path ("broken.wav").toRawUTF8(), path ("also-broken.wav").toRawUTF8()), 0);
            writeAudioFile (file ("in.wav"), test::makeSignal (1, 2000), 44100.0, 16);
            writeAudioFile (file ("other.wav"), test::makeSignal (2, 2000), 44100.0, 16);
        }

        // The manifest's bytes as they stand, which need not be UTF-8.
        ProgramRun runManifest (const std::string& bytes, const juce::StringArray& extra = {}) const
        {
            // JUCE deletes the file instead of writing it when the size is zero, so a manifest
            // without jobs has to hold at least a comment or a blank line to reach the program as
            // a file.
            file ("jobs.tsv").replaceWithData (bytes.data(), bytes.size());
            auto arguments = juce::StringArray { "--manifest", file ("jobs.tsv").getFullPathName() };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }
    };
}

// The table covers manifests that must be refused and the long manifest after it one that must
// pass, with the limits tested from both sides: 16384 bytes pass and 16385 do not, 100000 lines
// pass and 100001 do not.
TEST_F (Manifest, EveryLineIsCheckedBeforeAnythingRenders)
{
    const std::string good = "in.wav\tout/a.wav\tdrive=6\n";
    // A job line padded with leading "./" to 16384 bytes, or one more when the name's length is even.
    const auto padded = [] (const std::string& output)
    {
        // The fixed part is 7 bytes and the padding grows by 2, so the parity of the name decides
        // where the loop stops. With out/c.wav (9 bytes) it is 16 + 2 * 8184 = 16384, exactly the
        // limit; with out/cc.wav (10 bytes) it is 17 + 2 * 8184 = 16385. The newline is added
        // afterwards and does not count towards the length.
        std::string line = "in.wav\t";

        while (line.size() + output.size() < 16384)
            line += "./";

        return line + output + "\n";
    };

    struct Case
    {
        const char* description;
        // A std::string and not a juce::String, because some cases hold a NUL or bytes that are
        // not valid UTF-8 and these must reach the file unchanged.
        std::string badLines;    // after two good lines, as bytes
        juce::String message;
    };

    const Case cases[] {
        { "one column", "in.wav\n", "manifest line 3: wants an input and an output, separated by a tab" },
        { "an empty column", "in.wav\t\tdrive=3\n", "manifest line 3: column 2 is empty" },
        { "an empty setting after a tab", "in.wav\tout/c.wav\tdrive=3\t\n", "manifest line 3: column 4 is empty" },
        { "a setting without =", "in.wav\tout/c.wav\tdrive\n", "manifest line 3: column 3 wants ID=VALUE" },
        { "a setting without an ID", "in.wav\tout/c.wav\t=6\n", "manifest line 3: column 3 wants ID=VALUE" },
        { "an unknown ID", "in.wav\tout/c.wav\tcolour=R\n", "manifest line 3: unknown parameter 'colour'" },
        { "an unknown preset", "in.wav\tout/c.wav\tpreset=Warm\n", "manifest line 3: no factory preset 'Warm'; there are 'Master Glue'" },
        { "two presets", "in.wav\tout/c.wav\tpreset=Master Glue\tpreset=Warm Master\n", "manifest line 3: names two presets" },
        { "a mode not in the list", "in.wav\tout/c.wav\tcolor=r\n", "manifest line 3: color must be one of N, R, S, O" },
        { "a number that is not one", "in.wav\tout/c.wav\tdrive=loud\n", "manifest line 3: drive wants a number" },
        { "an output format not written", "in.wav\tout/c.mp3\n", "manifest line 3: the output out/c.mp3 is not a WAV, AIFF or FLAC file" },
        { "an output written twice", "other.wav\tout/a.wav\n", "manifest line 3: the output " + file ("out/a.wav").getFullPathName() + " is written by line 2 too" },
        { "an output written twice through a linked folder", "other.wav\talias/a.wav\n",
          "manifest line 3: the output " + file ("alias/a.wav").getFullPathName() + " is written by line 2 too" },
        { "an output written twice through ..", "other.wav\tout/../alias/../out/a.wav\n", "is written by line 2 too" },
        { "an output written twice through two names of a broken link", "other.wav\tbroken.wav\nother.wav\talso-broken.wav\n",
          "manifest line 4: the output " + file ("also-broken.wav").getFullPathName() + " is written by line 3 too" },
        { "an output that another line reads", "other.wav\tout/d.wav\nout/d.wav\tout/e.wav\n",
          "manifest line 3: the output " + file ("out/d.wav").getFullPathName() + " is the input of line 4" },
        { "an output that is its own input", "in.wav\tin.wav\n", "manifest line 3: the output " + file ("in.wav").getFullPathName() + " is the input of line 2" },
        { "a line one byte over the length limit", padded ("out/cc.wav"), "manifest line 3: longer than 16384 bytes" },
        { "an overlong '/'", "in.wav\tout/sub\xc0\xafx.wav\n", "manifest line 3: byte 15 is not UTF-8" },
        { "an overlong '/' in three bytes", "in.wav\tout/sub\xe0\x80\xafx.wav\n", "manifest line 3: byte 15 is not UTF-8" },
        { "an encoded surrogate", "in.wav\tout/\xed\xa0\x80.wav\n", "manifest line 3: byte 12 is not UTF-8" },
        { "a code point past U+10FFFF", "in.wav\tout/\xf4\x90\x80\x80.wav\n", "manifest line 3: byte 12 is not UTF-8" },
        { "a stray continuation byte", "in.wav\tout/\x80.wav\n", "manifest line 3: byte 12 is not UTF-8" },
        { "a lone CR", "in.wav\tout/c.wav\rother.wav\tout/d.wav\n", "manifest line 3: byte 17 is a carriage return within the line" },
        { "a lone CR at the end", "in.wav\tout/c.wav\r", "manifest line 3: byte 17 is a carriage return" },
        { "a control character", "in.wav\tout/c\x1b.wav\n", "manifest line 3: byte 13 is a control character (0x1b)" },
        { "a DEL", "in.wav\tout/c\x7f.wav\n", "manifest line 3: byte 13 is a control character (0x7f)" },
        { "a NUL", std::string ("in.wav\tout/c.wav\0\n", 19), "manifest line 3: byte 17 is a control character (0x00)" },

        { "no jobs at all", "", "lists no jobs" },
    };

    for (const auto& testCase : cases)
    {
        const auto text = (testCase.badLines.empty() ? "# nothing\n\n" : "# catalogue\n" + good) + testCase.badLines;
        const auto run = runManifest (text);

        EXPECT_EQ (run.exitCode, 2) << testCase.description << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << testCase.description << ": " << testCase.message << "\n" << run.output;
        EXPECT_TRUE (contents ("out").isEmpty()) << testCase.description;
    }

    // A byte-order mark, comments, blank lines, CRLF ends, a line of exactly the longest length,
    // exactly the most lines (the last without its end) and settings that override --set all pass.
    auto accepted = "\xef\xbb\xbf# catalogue\r\n\r\nin.wav\tout/a.wav\tdrive=6\r\n   \n"
                    + file ("other.wav").getFullPathName().toStdString() + "\tout/b.flac\n"
                    + padded ("out/c.wav");

    for (int line = 7; line < 100000; ++line)
        accepted += "#\n";

    accepted += "#";
    // The run's drive=2 is the default for the jobs: the first one overrides it with its own
    // drive=6, the second has no drive column and must take it.
    const auto run = runManifest (accepted, { "--set", "drive=2", "--report", file ("report.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (contents ("out"), juce::StringArray ({ "a.wav", "b.flac", "c.wav" }));

    // Each job's entry gives the parameters it rendered with; the run's --set alone would mislead.
    const auto report = juce::JSON::parse (file ("report.json"));
    EXPECT_EQ (report["files"][0]["manifest_line"], juce::var (3));
    // The settings keep the text of the column, "6", while the parameters give the value as the
    // plug-in displays it, "6.00".
    EXPECT_EQ (report["files"][0]["settings"]["drive"].toString(), "6");
    EXPECT_EQ (report["files"][0]["parameters"]["drive"].toString(), "6.00");
    EXPECT_EQ (report["files"][1]["manifest_line"], juce::var (5));
    EXPECT_EQ (report["files"][1]["parameters"]["drive"].toString(), "2.00");
    // A property that is absent reads as void in JUCE. So would everything in a report that failed
    // to parse, but then the checks above would have failed already.
    EXPECT_TRUE (report["parameters"].isVoid()) << file ("report.json").loadFileAsString();

    // One line more is refused whole, as every fault of the manifest itself is.
    const auto tooLong = runManifest (accepted + "\n#");
    EXPECT_EQ (tooLong.exitCode, 2) << tooLong.output;
    EXPECT_TRUE (tooLong.output.contains ("the manifest has more than 100000 lines")) << tooLong.output;
}

// A line's preset comes after the run's --set defaults and before the line's own values, wherever
// its column: the file is the one a single render with the same final settings writes.
TEST_F (Manifest, PresetColumnIsAppliedBeforeTheLinesOwnSettings)
{
    // The drive column stands before the preset column on purpose: applied from left to right, the
    // preset could overwrite drive=5.
    const auto run = runManifest ("in.wav\tout/a.wav\tdrive=5\tpreset=Warm Master\n",
                                  { "--set", "oversample=2x", "--set", "texture=10", "--report", file ("report.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // texture=10 is left out here because the preset is expected to replace it in the manifest
    // run, whereas oversample=2x has to hold in both. Leaving texture in would set it after the
    // preset and test something else.
    const auto single = runRenderer (juce::StringArray { file ("in.wav").getFullPathName(), file ("single.wav").getFullPathName(),
                                                         "--preset", "Warm Master", "--set", "oversample=2x", "--set", "drive=5" });
    ASSERT_EQ (single.exitCode, 0) << single.output;

    juce::MemoryBlock fromManifest, alone;
    // Both loads must succeed before the comparison, since two blocks left empty would compare
    // equal.
    ASSERT_TRUE (file ("out/a.wav").loadFileAsData (fromManifest) && file ("single.wav").loadFileAsData (alone));
    EXPECT_EQ (fromManifest, alone);
    EXPECT_EQ (juce::JSON::parse (file ("report.json"))["files"][0]["settings"]["preset"].toString(), "Warm Master");
}

TEST_F (Manifest, WrongCommandLinesAreRefused)
{
    // A manifest that is valid by itself, so that a refusal comes from the arguments around it.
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
        { { "--manifest", manifest, "--format", "flac" }, "drop --format: each output's extension names its format" },
        { { "--manifest", manifest, "--target-loudness", "-20", "--save-state", file ("s.state").getFullPathName() },
          "each file of a batch gets its own Output; --report has them, --save-state cannot" },
    };

    for (const auto& [arguments, message] : cases)
    {
        const auto run = runRenderer (arguments);
        // Only a failure is asked for, not a particular status, because the table mixes wrong
        // usage with a manifest that cannot be read, and the two exit differently.
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (message)) << message << "\n" << run.output;
        EXPECT_TRUE (contents ("out").isEmpty()) << arguments.joinIntoString (" ");
    }
}

// Jobs are dealt out in turn: shard K of N takes jobs K, K + N, K + 2N and so on. With 3 shards,
// the first takes 1, 4, ... 19 (7 jobs), the second 2, 5, ... 20 (7) and the third 3, 6, ... 18
// (6), which makes 20.
TEST_F (Manifest, ShardsRenderEveryJobExactlyOnce)
{
    constexpr int numJobs = 20;
    juce::String text;

    for (int job = 1; job <= numJobs; ++job)
        text << "in.wav\tout/" << job << ".wav\n";

    file ("jobs.tsv").replaceWithText (text);

    // Counts from 1 to 7 include those that divide 20 evenly and those that leave shards of
    // unequal size (3, 6 and 7).
    for (int count = 1; count <= 7; ++count)
    {
        // Each count starts from an empty folder, because without --force the files of the
        // previous count would make the jobs fail.
        file ("out").deleteRecursively();
        file ("out").createDirectory();
        // The names present after the shards run so far; what a shard wrote is the difference
        // between the folder and this list.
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

            // Both lists are sorted by the same rule because StringArray compares in order, and
            // the folder may list 10.wav before 2.wav while expected is built by number.
            added.sort (true);
            expected.sort (true);
            EXPECT_EQ (added, expected) << shard;
            seen = contents ("out");
        }

        // Every shard has added just its own names, so the total is 20 only if no job was left out
        // between them.
        EXPECT_EQ (seen.size(), numJobs) << "over " << count << " shards";
    }
}

// The manifest is refused whole for what it holds (exit 2), and is a file like any other when it
// cannot be read (exit 1).
TEST_F (Manifest, RefusalsOfTheWholeManifestAreUsageErrors)
{
    // One byte over 16 MiB, or 16777217 bytes. It is also a single line far beyond the line limit,
    // so the message shows that the size is what gets reported.
    const auto tooLarge = runManifest (std::string ((16 << 20) + 1, '#'));
    EXPECT_EQ (tooLarge.exitCode, 2) << tooLarge.output;
    EXPECT_TRUE (tooLarge.output.contains ("it is larger than 16 MiB")) << tooLarge.output;

    const auto folder = runRenderer ({ "--manifest", path ("out") });
    EXPECT_EQ (folder.exitCode, 1) << folder.output;
    EXPECT_TRUE (folder.output.contains ("cannot read the manifest " + path ("out") + ": it is a folder")) << folder.output;
}

// With --force, neither a job nor the record files may replace the manifest, an input or an output,
// however named.
TEST_F (Manifest, NothingReplacesTheManifestOrAnInput)
{
    // Taken before any run, as the reference that the input is compared with after each case.
    const auto input = bytesOf ("in.wav");
    const juce::String text = "in.wav\tout/a.wav\n";

    const struct
    {
        const char* manifestName;
        juce::String manifestText;
        juce::StringArray extra;
        // A clash within the manifest is a fault of its contents and exits with 2; a record file
        // that would land on one of the run's files exits with 1.
        int exitCode;
        juce::String message;
    } cases[] {
        { "list.wav", "in.wav\tlist.wav\n", {}, 2, "manifest line 1: the output " + path ("list.wav") + " is the manifest itself" },
        { "list.wav", "in.wav\talias/../list.wav\n", {}, 2, "is the manifest itself" },
        { "jobs.tsv", text, { "--report", path ("jobs.tsv") }, 1, "--report " + path ("jobs.tsv") + " would overwrite a file this run reads or writes" },
        { "jobs.tsv", text, { "--report", path ("alias/../in.wav") }, 1, "would overwrite a file this run reads or writes" },
        { "jobs.tsv", text, { "--report", path ("alias/a.wav") }, 1, "would overwrite a file this run reads or writes" },
        { "jobs.tsv", text, { "--save-state", path ("jobs.tsv") }, 1, "--save-state " + path ("jobs.tsv") + " would overwrite a file" },
    };

    for (const auto& testCase : cases)
    {
        // The line end is given because JUCE would otherwise write CRLF, and the text read back
        // below would then differ from manifestText even if nothing had touched the file.
        file (testCase.manifestName).replaceWithText (testCase.manifestText, false, false, "\n");
        // Existing files may be replaced with --force, so a refusal here cannot come from the
        // ordinary check that the output already exists.
        auto arguments = juce::StringArray { "--manifest", path (testCase.manifestName), "--force" };
        arguments.addArray (testCase.extra);
        const auto run = runRenderer (arguments);

        EXPECT_EQ (run.exitCode, testCase.exitCode) << arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << testCase.message << "\n" << run.output;
        EXPECT_EQ (file (testCase.manifestName).loadFileAsString(), testCase.manifestText) << arguments.joinIntoString (" ");
        EXPECT_TRUE (bytesOf ("in.wav") == input) << arguments.joinIntoString (" ");
        // The refusal has to come before the job leaves an output, including when only the record
        // file is at fault and the manifest is good.
        EXPECT_TRUE (contents ("out").isEmpty()) << arguments.joinIntoString (" ");
        file (testCase.manifestName).deleteFile();
    }
}

// --skip-existing takes only a regular file (or a link to one) for a finished render; a job whose
// output is anything else is run, and fails naming what is there.
TEST_F (Manifest, SkipExistingCountsOnlyRegularFilesAsDone)
{
    // Plain text instead of audio, so that a render over it, directly or through the link, would
    // show in the check after the loop.
    file ("out/file.wav").replaceWithText ("done");
    // The target is relative to out, where the link itself lies, so it leads to out/file.wav.
    ASSERT_EQ (::symlink ("file.wav", path ("out/link.wav").toRawUTF8()), 0);
    file ("out/folder.wav").createDirectory();
    ASSERT_EQ (::mkfifo (path ("out/fifo.wav").toRawUTF8(), 0600), 0);

    const struct
    {
        const char* output;
        int exitCode;
        const char* message;
    } cases[] {
        { "file.wav", 0, "skipped 1 file already rendered" },
        { "link.wav", 0, "skipped 1 file already rendered" },
        { "folder.wav", 1, "folder.wav: it is a folder" },
        { "fifo.wav", 1, "fifo.wav: it is a FIFO" },
        { "new.wav", 0, "1 of 1 files rendered" },
    };

    for (const auto& testCase : cases)
    {
        // One job per manifest, so that the exit status and the count in the message belong to
        // that output alone.
        const auto run = runManifest ("in.wav\tout/" + std::string (testCase.output) + "\n", { "--skip-existing" });
        EXPECT_EQ (run.exitCode, testCase.exitCode) << testCase.output << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << testCase.output << ": " << testCase.message << "\n" << run.output;
    }

    EXPECT_EQ (file ("out/file.wav").loadFileAsString(), "done");
    EXPECT_TRUE (file ("out/folder.wav").isDirectory());

    // The report has an entry for every job of the run, the skipped ones too.
    const auto run = runManifest ("in.wav\tout/file.wav\nin.wav\tout/fresh.wav\n",
                                  { "--skip-existing", "--report", file ("report.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto files = juce::JSON::parse (file ("report.json"))["files"];
    // Stops the test here if an entry is missing, since the checks below index both.
    ASSERT_EQ (files.size(), 2) << file ("report.json").loadFileAsString();
    // The rendered job comes first and the skipped one after it, although the manifest has them
    // the other way round; manifest_line is what ties an entry to its line.
    EXPECT_EQ (files[0]["output"].toString(), file ("out/fresh.wav").getFullPathName());
    EXPECT_EQ (files[1]["output"].toString(), file ("out/file.wav").getFullPathName());
    EXPECT_EQ (files[1]["skipped"].toString(), "the output exists (--skip-existing)");
    EXPECT_EQ (static_cast<int> (files[1]["manifest_line"]), 1);
}
