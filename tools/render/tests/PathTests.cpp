// What the renderer does with paths that are not plain files: devices, FIFOs, folders, links,
// names at the file system's limit, the input under another name, and a stop by signal.

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; startRenderer() passes it on so that the child
// gets the environment of the test.
extern char** environ;

namespace
{
    // The longest name ext4, XFS and tmpfs take.
    const juce::String longName = juce::String::repeatedString ("n", 251) + ".wav";

    // What a name in the folder is, by lstat: "file:<size>", "link", "fifo", "folder" or "missing".
    juce::String kindOf (const juce::File& file)
    {
        struct stat status {};

        // lstat describes the link itself where stat would follow it, so a dangling link is still
        // "link", and a link replaced by a regular file shows as a change.
        if (::lstat (file.getFullPathName().toRawUTF8(), &status) != 0) return "missing";
        if (S_ISLNK (status.st_mode)) return "link";
        if (S_ISFIFO (status.st_mode)) return "fifo";
        if (S_ISDIR (status.st_mode)) return "folder";
        if (S_ISCHR (status.st_mode)) return "device";
        // The size stands in for the contents when two listings are compared: kept.wav starts as
        // "file:7", and a render in its place is far larger.
        return "file:" + juce::String (status.st_size);
    }

    using Listing = std::map<juce::String, juce::String>;

    // Maps each name directly in the folder to its kind, so that two listings compare with ==.
    // Hidden names are included, which is how a leftover temporary file is noticed; the contents
    // of subfolders are not.
    Listing listing (const juce::File& folder)
    {
        Listing names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            names[entry.getFile().getFileName()] = kindOf (entry.getFile());

        return names;
    }

    // Builds a state with a valid header whose XML is nested 100000 deep. The text is 100000 * (3
    // + 4) = 700000 bytes, which with the header and the final zero stays below 1 MiB, so the size
    // limit that big.state meets is not what refuses it.
    juce::MemoryBlock deeplyNestedState()
    {
        constexpr int depth = 100000;
        const auto text = juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356); // the framework's binary XML magic
        // The length counts the terminating zero that writeString() adds after the text.
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
        out.writeString (text);
        return block;
    }

    // A folder laid out the same way for every case.
    class PathCases : public ::testing::Test
    {
    protected:
        // Runs before each test and again for each case of the table, so it must be able to build
        // everything from nothing once TearDown() has removed the folder.
        void SetUp() override
        {
            folder.createDirectory();
            writeAudioFile (file ("in.wav"), testSignal (2, 3000), 44100.0, 16);
            file ("kept.wav").replaceWithText ("keep me");
            file ("folder.wav").createDirectory();
            ASSERT_EQ (::mkfifo (path ("fifo.wav").toRawUTF8(), 0600), 0);
            // A relative link target is looked up from the link's own folder, so "in.wav" means
            // the file next to it.
            ASSERT_EQ (::symlink ("in.wav", path ("link-to-in.wav").toRawUTF8()), 0);
            ASSERT_EQ (::symlink ("kept.wav", path ("link-to-kept.wav").toRawUTF8()), 0);
            ASSERT_EQ (::symlink ("/dev/null", path ("link-to-null.wav").toRawUTF8()), 0);
            ASSERT_EQ (::symlink ("nothing.wav", path ("dangling.wav").toRawUTF8()), 0);
            // A hard link is a second name for the same file with no link to follow, so resolving
            // paths cannot show that it is the input.
            ASSERT_EQ (::link (path ("in.wav").toRawUTF8(), path ("hard-link-to-in.wav").toRawUTF8()), 0);

            const auto state = stateWith ({ { "drive", "6" } });
            file ("good.state").replaceWithData (state.getData(), state.getSize());
            ASSERT_EQ (::symlink ("good.state", path ("link-to-good.state").toRawUTF8()), 0);
            const auto deep = deeplyNestedState();
            file ("deep.state").replaceWithData (deep.getData(), deep.getSize());
            // One byte over the limit of 1 MiB, 1048577 zeros, to test the boundary itself.
            juce::MemoryBlock big ((1 << 20) + 1, true);
            file ("big.state").replaceWithData (big.getData(), big.getSize());
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
        juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

        // Turns "@out.wav" into the full path of out.wav in the test folder and passes everything
        // else on unchanged, such as "--force" or "/dev/zero". The table can thus be written
        // without knowing the folder's name.
        juce::StringArray resolve (const juce::StringArray& arguments) const
        {
            juce::StringArray resolved;

            for (const auto& argument : arguments)
                resolved.add (argument.startsWith ("@") ? path (argument.substring (1)) : argument);

            return resolved;
        }

        // The name is chosen once per test object, so TearDown() followed by SetUp() rebuilds the
        // folder at the same path.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("corvane-path-test", "");
    };
}

TEST_F (PathCases, OnlyRegularFilesAreReadOrReplaced)
{
    struct Case
    {
        juce::StringArray arguments; // "@name" is the name in the test folder
        int exitCode;
        const char* message;         // part of the one line printed on failure
        juce::StringArray rendered;  // regular files that hold a new render afterwards
    };

    const Case cases[] {
        // Inputs.
        { { "/dev/zero", "@out.wav" }, 1, "cannot read /dev/zero: it is a device", {} },
        { { "@fifo.wav", "@out.wav" }, 1, "fifo.wav: it is a FIFO", {} },
        { { "@folder.wav", "@out.wav" }, 1, "folder.wav: it is a folder", {} },
        { { "@link-to-null.wav", "@out.wav" }, 1, "link-to-null.wav: it is a device", {} },
        { { "@link-to-in.wav", "@out.wav" }, 0, "", { "out.wav" } },
        // Outputs.
        { { "@in.wav", "@fifo.wav", "--force" }, 1, "fifo.wav: it is a FIFO; only a regular file is replaced", {} },
        { { "@in.wav", "@folder.wav", "--force" }, 1, "folder.wav: it is a folder", {} },
        { { "@in.wav", "@link-to-null.wav", "--force" }, 1, "it is a link to a device", {} },
        { { "@in.wav", "@dangling.wav", "--force" }, 1, "it is a link to nothing", {} },
        { { "@in.wav", "@link-to-kept.wav" }, 1, "already exists; add --force", {} },
        { { "@in.wav", "@link-to-kept.wav", "--force" }, 0, "", { "kept.wav" } },
        { { "@in.wav", "@" + longName }, 0, "", { longName } },
        { { "@in.wav", "@hard-link-to-in.wav", "--force" }, 1, "is the input file", {} },
        { { "@in.wav", "@link-to-in.wav", "--force" }, 1, "is the input file", {} },
        { { "@in.wav", "@folder.wav/../in.wav", "--force" }, 1, "is the input file", {} },
        // State files, read and written.
        { { "@in.wav", "@out.wav", "--state", "/dev/zero" }, 1, "cannot read the state file /dev/zero: it is a device", {} },
        { { "@in.wav", "@out.wav", "--state", "@fifo.wav" }, 1, "fifo.wav: it is a FIFO", {} },
        { { "@in.wav", "@out.wav", "--state", "@folder.wav" }, 1, "folder.wav: it is a folder", {} },
        { { "@in.wav", "@out.wav", "--state", "@big.state" }, 1, "big.state: it is larger than 1 MiB", {} },
        { { "@in.wav", "@out.wav", "--state", "@deep.state" }, 1, "deep.state is not a state saved by this plug-in", {} },
        { { "@in.wav", "@out.wav", "--state", "@link-to-good.state" }, 0, "", { "out.wav" } },
        { { "@in.wav", "@out.wav", "--save-state", "/dev/full", "--force" }, 1, "cannot write /dev/full: it is a device; only a regular file is replaced", {} },
        { { "@in.wav", "@out.wav", "--save-state", "@fifo.wav", "--force" }, 1, "fifo.wav: it is a FIFO", {} },
    };

    for (const auto& testCase : cases)
    {
        // Cases must not see each other's output: an out.wav left by one successful case would
        // make the next one that writes it fail for want of --force.
        TearDown();
        SetUp();
        const auto before = listing (folder);
        // The long name is 251 + 4 = 255 bytes, too much to repeat in each failure message.
        const auto description = testCase.arguments.joinIntoString (" ").replace (longName, "<255-byte name>");

        const auto run = runRenderer (resolve (testCase.arguments), 30000);
        ASSERT_FALSE (run.timedOut) << description;
        EXPECT_EQ (run.exitCode, testCase.exitCode) << description << "\n" << run.output;

        if (testCase.exitCode != 0)
        {
            EXPECT_TRUE (run.output.contains (testCase.message)) << description << "\n" << run.output;
            EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << description << "\n" << run.output;
        }

        // Everything else is as it was: no temporary file, nothing replaced, links still links.
        auto expected = before;

        for (const auto& name : testCase.rendered)
        {
            // For a new file expected[name] inserts an empty string, which differs from any
            // "file:" text; for kept.wav it holds the old size. Storing the new kind then excuses
            // just this name from the comparison below.
            const auto now = kindOf (file (name));
            EXPECT_TRUE (now.startsWith ("file:") && now != expected[name]) << description << ": " << name << " is " << now;
            expected[name] = now;
        }

        EXPECT_EQ (listing (folder), expected) << description;
    }

    // The devices lie outside the listed folder, so they are checked on their own: with enough
    // rights, a replacement by rename would have left a regular file in their place.
    EXPECT_EQ (kindOf (juce::File ("/dev/null")), "device");
    EXPECT_EQ (kindOf (juce::File ("/dev/full")), "device");
}

namespace
{
    // The renderer started in the background, for sending it a signal.
    pid_t startRenderer (const juce::StringArray& arguments)
    {
        std::vector<std::string> words { CORVANE_RENDER_PROGRAM };

        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        std::vector<char*> argv;

        // The pointers lead into the strings in words, so they are taken only after the last
        // push_back, which could move the strings, and words must outlive the spawn call.
        for (auto& word : words)
            argv.push_back (word.data());

        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // Both streams are opened on /dev/null in the child, so it needs no reader and cannot
        // stall on a full pipe while the test waits for it.
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        // Starts at -1 so that the callers' check for a value above 0 fails when no process was
        // started.
        pid_t child = -1;
        posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        return child;
    }

    // SetUp() creates no name with a leading dot, so one that appears belongs to the running
    // renderer and shows that it has got as far as its temporary files.
    bool hasHiddenFile (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*"))
            if (entry.getFile().getFileName().startsWith ("."))
                return true;

        return false;
    }
}

TEST_F (PathCases, SignalsRemoveTheTemporaryFilesAndExitWithTheirStatus)
{
    // Long enough at 16x with small blocks to be caught while rendering.
    writeAudioFile (file ("long.wav"), testSignal (2, 44100 * 60), 44100.0, 16);

    // The statuses follow the shell's convention of 128 plus the signal number: SIGINT is 2,
    // giving 130, and SIGTERM is 15, giving 143.
    for (const auto [signal, status] : { std::pair { SIGINT, 130 }, std::pair { SIGTERM, 143 } })
    {
        const auto before = listing (folder);
        // The output is the existing kept.wav, to show that a stopped render leaves the old
        // contents. The second pass relies on this too, as the folder is not rebuilt between the
        // signals.
        const auto child = startRenderer ({ path ("long.wav"), path ("kept.wav"), "--force", "--set", "oversample=16x",
                                            "--set", "color=R", "--block", "16", "--save-state", path ("saved.state") });
        ASSERT_GT (child, 0);

        // The temporary files exist from just before the first block.
        for (int waited = 0; ! hasHiddenFile (folder) && waited < 20000; ++waited)
            juce::Thread::sleep (1);

        ASSERT_TRUE (hasHiddenFile (folder)) << "the render never started";
        ::kill (child, signal);

        int result = 0;
        // Blocks until the child has ended and reaps it; listing the folder earlier could catch
        // the clean-up half done.
        ASSERT_EQ (::waitpid (child, &result, 0), child);
        // Tells an exit by the program itself from death by the signal, which a shell would report
        // with the same number.
        EXPECT_TRUE (WIFEXITED (result)) << "signal " << signal;
        EXPECT_EQ (WEXITSTATUS (result), status) << "signal " << signal;
        EXPECT_EQ (listing (folder), before) << "signal " << signal;
        EXPECT_EQ (file ("kept.wav").loadFileAsString(), "keep me");
    }
}

// Pairs a file of 3000 frames with one of 2646000, 882 times as long, and runs two jobs, so that
// the short one is finished while the long one still renders.
TEST_F (PathCases, SignalStopsABatchOnceSomeFilesAreInPlace)
{
    writeAudioFile (file ("long.wav"), testSignal (2, 44100 * 60), 44100.0, 16);
    file ("out").createDirectory();

    const auto child = startRenderer ({ path ("in.wav"), path ("long.wav"), "--out-dir", path ("out"), "-j", "2",
                                        "--set", "oversample=16x", "--block", "16" });
    ASSERT_GT (child, 0);

    // Waits for the final name, for at least 20 seconds in all before giving up, so the signal is
    // sent only once one result is in place.
    for (int waited = 0; ! file ("out/in.wav").existsAsFile() && waited < 20000; ++waited)
        juce::Thread::sleep (1);

    ASSERT_TRUE (file ("out/in.wav").existsAsFile()) << "the short file was never finished";
    ::kill (child, SIGINT);

    // The finished file stays; the one in flight leaves nothing, and the batch does not go on.
    int result = 0;
    ASSERT_EQ (::waitpid (child, &result, 0), child);
    EXPECT_TRUE (WIFEXITED (result));
    EXPECT_EQ (WEXITSTATUS (result), 130);
    // The size is taken from the finished file itself, so what is tested is that out holds this
    // one entry and no other, hidden ones included.
    const Listing expected { { "in.wav", kindOf (file ("out/in.wav")) } };
    EXPECT_EQ (listing (file ("out")), expected);
}
