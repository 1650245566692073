// The renderer when the system fails it or another process races it, through the built program
// with one system call made to fail or race (faults/FaultShim.cpp): whatever happens, an output
// is whole and in place or not there at all, and nothing of anyone else's is harmed.

#include "faults/InjectedFault.h"
#include "FolderListing.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <sys/stat.h>

namespace
{
    // A rendered file by its kind alone: its length is the render's business.
    Listing withRenderedFiles (Listing names)
    {
        for (auto& [name, kind] : names)
            if (kind.rfind ("file:", 0) == 0 && std::stoul (kind.substr (5)) > 100)
                kind = "rendered";

        return names;
    }

    class Faults : public ScratchFolder
    {
    protected:
        void SetUp() override
        {
            writeAudioFile (file ("in.wav"), test::makeSignal (2, 3000), 44100.0, 16);
            file ("kept.wav").replaceWithText ("keep me");
            file ("theirs.wav").replaceWithText ("theirs");
            writeAudioFile (file ("page.wav"), test::makeSignal (2, 4 * 8000, 8000.0), 8000.0, 16);
            file ("page").createDirectory();
            ASSERT_EQ (::mkfifo (path ("new.fifo").toRawUTF8(), 0600), 0);
            const auto state = stateWith ({ { "drive", "6" } });
            file ("good.state").replaceWithData (state.getData(), state.getSize());
        }
    };
}

TEST_F (Faults, AFailureOrARaceLeavesWholeFilesOrNone)
{
    struct Case
    {
        const char* what;
        FaultSettings fault;         // its paths are names in the test folder
        juce::StringArray arguments; // "@name" is the name in the test folder
        int exitCode;
        const char* message;         // in the one line printed on failure
        Listing changes;             // from the folder as it was
    };

    const Case cases[] {
        { "the disk fails the flush", { "fsync", "fail" }, { "@in.wav", "@out.wav" }, 1, "out.wav: input/output error", {} },
        { "the output is made meanwhile", { "fsync", "swap", 1, "out.wav", "theirs.wav" }, { "@in.wav", "@out.wav" }, 1,
          "out.wav already exists; add --force", { { "theirs.wav", "missing" }, { "out.wav", "file:6" } } },
        { "the output becomes a FIFO meanwhile", { "fsync", "swap", 1, "kept.wav", "new.fifo" }, { "@in.wav", "@kept.wav", "--force" }, 1,
          "kept.wav: it is a FIFO; only a regular file is replaced", { { "new.fifo", "missing" }, { "kept.wav", "fifo" } } },
        { "the state file becomes a FIFO as it is opened", { "open", "swap", 1, "good.state", "new.fifo" },
          { "@in.wav", "@out.wav", "--state", "@good.state" }, 1, "good.state: it changed while being opened",
          { { "new.fifo", "missing" }, { "good.state", "fifo" } } },
        { "a folder cannot be made", { "mkdir", "fail", 1, "new/a/b" }, { "@in.wav", "--out-dir", "@new/a/b" }, 1,
          "cannot make the folder", {} },
        { "another process makes a folder meanwhile", { "mkdir", "race", 1, "new/a" }, { "@in.wav", "--out-dir", "@new/a/b" }, 0, "",
          { { "new", "folder" }, { "new/a", "folder" }, { "new/a/b", "folder" }, { "new/a/b/in.wav", "rendered" } } },
        // Held while the results move into place: they all arrive, and the status still tells.
        { "a signal during the final moves", { "fsync", "signal" }, { "@in.wav", "@out.wav", "--save-state", "@out.state" }, 143, "",
          { { "out.wav", "rendered" }, { "out.state", "rendered" } } },
        // The page's files move into place last to first, index.html last, and all of them once one has.
        { "the page's second file fails to flush", { "fsync", "fail", 2 }, { "audition", "@page.wav", "--out", "@page", "--preset", "Clean Lift" }, 1,
          "input/output error", { { "page/audition-audio-1.js", "rendered" } } },
        { "a signal as the page moves into place", { "fsync", "signal", 2 }, { "audition", "@page.wav", "--out", "@page", "--preset", "Clean Lift" }, 143,
          "", { { "page/index.html", "rendered" }, { "page/audition.js", "rendered" }, { "page/audition.css", "rendered" },
                { "page/audition-data.js", "rendered" }, { "page/audition-audio-0.js", "rendered" }, { "page/audition-audio-1.js", "rendered" } } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        scratch.empty();
        SetUp();
        auto expected = withRenderedFiles (listingUnder (scratch.path()));

        for (const auto& [name, kind] : testCase.changes)
            if (kind == "missing")
                expected.erase (name);
            else
                expected[name] = kind;

        auto fault = testCase.fault;
        fault.path = fault.path.isEmpty() ? juce::String() : path (fault.path);
        fault.from = fault.from.isEmpty() ? juce::String() : path (fault.from);
        const auto run = [&]
        {
            const InjectedFault injected (fault);
            juce::StringArray arguments;

            for (const auto& argument : testCase.arguments)
                arguments.add (argument.startsWith ("@") ? path (argument.substring (1)) : argument);

            return runRenderer (arguments);
        }();

        EXPECT_EQ (run.exitCode, testCase.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << run.output;

        if (testCase.exitCode == 1)
            EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;

        EXPECT_EQ (withRenderedFiles (listingUnder (scratch.path())), expected);
    }
}

// Written under a private temporary name, a file still ends with the permissions any new file
// gets: 0666 less the umask.
TEST_F (Faults, OutputsHaveTheModeOfANewFile)
{
    const auto previous = ::umask (002);
    const auto run = runRenderer (juce::StringArray { path ("in.wav"), path ("out.wav"), "--save-state", path ("out.state"),
                                                      "--report", path ("out.json"), "--delta", path ("delta.wav") });
    ::umask (previous);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const auto* name : { "out.wav", "out.state", "out.json", "delta.wav" })
    {
        struct stat status {};
        ASSERT_EQ (::stat (path (name).toRawUTF8(), &status), 0) << name;
        EXPECT_EQ (status.st_mode & 0777, 0664u) << name;
    }
}
