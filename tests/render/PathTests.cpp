// What the renderer does with paths that are not plain files: devices, FIFOs, folders, links,
// names at the file system's limit, names that are not UTF-8, operands that look like options,
// the input under another name, and a stop by signal.

#include "FolderListing.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // The longest name ext4, XFS and tmpfs take.
    const std::string longName = std::string (251, 'n') + ".wav";

    std::string contentsOf (const std::string& path)
    {
        std::ifstream stream (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (stream), {} };
    }

    size_t numberOfLines (const std::string& output)
    {
        return static_cast<size_t> (std::count (output.begin(), output.end(), '\n'));
    }

    juce::MemoryBlock deeplyNestedState()
    {
        constexpr int depth = 100000;
        const auto text = juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356); // the framework's binary XML magic
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
        out.writeString (text);
        return block;
    }

    // Within 1 MiB, 133,000 attributes that no parameter reads, beside the seven parameters.
    const juce::MemoryBlock& stateOfManyAttributes()
    {
        static const auto block = []
        {
            const auto state = stateWith ({ { "drive", "6" } });
            std::string text (static_cast<const char*> (state.getData()) + 8, state.getSize() - 9);
            std::string attributes;

            const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

            for (size_t i = 0; i < 133000; ++i) // names of three letters: ' abc=""'
                attributes += { ' ', letters[i % 52], letters[i / 52 % 52], letters[i / 2704], '=', '"', '"' };

            text.insert (text.find ("<PARAMETERS>") + 11, attributes);
            juce::MemoryBlock framed;
            juce::MemoryOutputStream out (framed, false);
            out.writeInt (0x21324356);
            out.writeInt (static_cast<int> (text.size()));
            out.write (text.data(), text.size() + 1);
            return framed;
        }();

        return block;
    }

    // A folder laid out the same way for every case.
    class PathCases : public ScratchFolder
    {
    protected:
        void SetUp() override
        {
            writeAudioFile (file ("in.wav"), test::makeSignal (2, 3000), 44100.0, 16);
            file ("kept.wav").replaceWithText ("keep me");
            file ("folder.wav").createDirectory();
            ASSERT_EQ (::mkfifo (path ("fifo.wav").c_str(), 0600), 0);
            ASSERT_EQ (::symlink ("in.wav", path ("link-to-in.wav").c_str()), 0);
            ASSERT_EQ (::symlink ("kept.wav", path ("link-to-kept.wav").c_str()), 0);
            ASSERT_EQ (::symlink ("/dev/null", path ("link-to-null.wav").c_str()), 0);
            ASSERT_EQ (::symlink ("nothing.wav", path ("dangling.wav").c_str()), 0);
            ASSERT_EQ (::link (path ("in.wav").c_str(), path ("hard-link-to-in.wav").c_str()), 0);

            // Names that are not UTF-8, and names that look like options.
            for (const auto* name : { "in_\xff.wav", "--help", "-h", "--version", "-" })
                std::filesystem::copy_file (path ("in.wav"), path (name));

            const auto state = stateWith ({ { "drive", "6" } });
            file ("good.state").replaceWithData (state.getData(), state.getSize());
            std::filesystem::copy_file (path ("good.state"), path ("good_\xfe.state"));
            ASSERT_EQ (::symlink ("good.state", path ("link-to-good.state").c_str()), 0);
            const auto deep = deeplyNestedState();
            file ("deep.state").replaceWithData (deep.getData(), deep.getSize());
            const auto& wide = stateOfManyAttributes();
            file ("wide.state").replaceWithData (wide.getData(), wide.getSize());
            juce::MemoryBlock big ((1 << 20) + 1, true);
            file ("big.state").replaceWithData (big.getData(), big.getSize());
            file ("limit.state").replaceWithData (big.getData(), big.getSize() - 1);
        }

        // Any name, as bytes: the folder's own name is plain ASCII.
        std::string folderPath() const { return folder.getFullPathName().toStdString(); }
        std::string path (const std::string& name) const { return folderPath() + "/" + name; }

        std::vector<std::string> resolve (const std::vector<std::string>& arguments) const
        {
            std::vector<std::string> resolved;

            for (const auto& argument : arguments)
                resolved.push_back (argument.front() == '@' ? path (argument.substr (1)) : argument);

            return resolved;
        }
    };
}

TEST_F (PathCases, OnlyRegularFilesAreReadOrReplaced)
{
    struct Case
    {
        std::vector<std::string> arguments; // "@name" is the name in the test folder, which is also the working folder
        int exitCode;
        const char* message;                // part of the one line printed on failure
        std::vector<std::string> rendered;  // regular files that hold a new render afterwards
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
        { { "@in.wav", "@out.wav", "--state", "@limit.state" }, 1, "limit.state is not a state saved by this plug-in", {} },
        { { "@in.wav", "@out.wav", "--state", "@deep.state" }, 1, "deep.state is not a state saved by this plug-in", {} },
        { { "@in.wav", "@out.wav", "--state", "@wide.state", "--save-state", "@saved.state" }, 1, "wide.state is not a state saved by this plug-in", {} },
        { { "@in.wav", "@out.wav", "--state", "@link-to-good.state" }, 0, "", { "out.wav" } },
        { { "@in.wav", "@out.wav", "--save-state", "/dev/full", "--force" }, 1, "cannot write /dev/full: it is a device; only a regular file is replaced", {} },
        { { "@in.wav", "@out.wav", "--save-state", "@fifo.wav", "--force" }, 1, "fifo.wav: it is a FIFO", {} },
        // Names that are not UTF-8 for every file the renderer reads or writes.
        { { "@in_\xff.wav", "@out_\xff.wav" }, 0, "", { "out_\xff.wav" } },
        { { "@in_\xff.wav", "@out_\xff.aifc", "--state", "@good_\xfe.state", "--save-state", "@saved_\xff.state",
            "--report", "@report_\xff.json" }, 0, "", { "out_\xff.aifc", "saved_\xff.state", "report_\xff.json" } },
        { { "@missing_\xff.wav", "@out.wav" }, 1, "missing_\xff.wav: no such file", {} },
        { { "@in.wav", "@out_\xff" }, 2, "cannot tell the output format from 'out_\xff'", {} },
        { { "@in.wav", "@kept.wav/\xff/out.wav" }, 1, "kept.wav/\xff: not a directory", {} },
        // "-" is a file's name, not an option nor standard input.
        { { "-", "out.wav" }, 0, "", { "out.wav" } },
        // After "--" every argument is a file, whatever it looks like.
        { { "--", "--help", "out.wav" }, 0, "", { "out.wav" } },
        { { "--", "-h", "-out_\xff.flac" }, 0, "", { "-out_\xff.flac" } },
        { { "--force", "--", "--version", "--help" }, 2, "cannot tell the output format from '--help'", {} },
        { { "demo-loop", "--", "--force.wav" }, 0, "", { "--force.wav" } },
        { { "plot", "--", "--out" }, 2, "plot does not take '--out'", {} },
    };

    for (const auto& testCase : cases)
    {
        scratch.empty();
        SetUp();
        const auto before = listing (folderPath());
        std::string description;

        for (const auto& argument : testCase.arguments)
            description += (argument == "@" + longName ? "<255-byte name>" : argument) + " ";

        const auto run = runRenderer (resolve (testCase.arguments), 30000, folderPath());
        ASSERT_FALSE (run.timedOut) << description;
        EXPECT_EQ (run.exitCode, testCase.exitCode) << description << "\n" << run.rawOutput;

        if (testCase.exitCode != 0)
        {
            EXPECT_NE (run.rawOutput.find (testCase.message), std::string::npos) << description << "\n" << run.rawOutput;
            EXPECT_EQ (numberOfLines (run.rawOutput), 1u) << description << "\n" << run.rawOutput;
        }

        // Everything else is as it was: no temporary file, nothing replaced, links still links.
        auto expected = before;

        for (const auto& name : testCase.rendered)
        {
            const auto now = kindOf (path (name));
            EXPECT_TRUE (now.rfind ("file:", 0) == 0 && now != expected[name]) << description << ": " << name << " is " << now;
            expected[name] = now;
        }

        EXPECT_EQ (listing (folderPath()), expected) << description;
    }

    EXPECT_EQ (kindOf ("/dev/null"), "device");
    EXPECT_EQ (kindOf ("/dev/full"), "device");
}

// A folder's names are listed as bytes: none is skipped, each output keeps its input's name.
TEST_F (PathCases, BatchRendersNamesThatAreNotUtf8)
{
    std::filesystem::create_directory (path ("album_\xfe"));
    std::filesystem::create_directory (path ("taped_\xfe"));

    for (const auto* name : { "album_\xfe/a_\xff.wav", "album_\xfe/b_\xe9t\xe9.wav", "-c.wav" })
        std::filesystem::copy_file (path ("in.wav"), path (name));

    const auto run = runRenderer ({ "--out-dir", "taped_\xfe", "--report", "taped_\xfe/report_\xff.json", "album_\xfe", "--", "-c.wav" },
                                  30000, folderPath());
    ASSERT_EQ (run.exitCode, 0) << run.rawOutput;
    EXPECT_NE (run.rawOutput.find ("3 of 3 files rendered"), std::string::npos) << run.rawOutput;

    const auto outputs = listing (path ("taped_\xfe"));
    const std::vector<std::string> names { "-c.wav", "a_\xff.wav", "b_\xe9t\xe9.wav", "report_\xff.json" };
    ASSERT_EQ (outputs.size(), names.size());

    for (const auto& name : names)
        EXPECT_EQ (outputs.count (name), 1u) << name;

    // The same input under three names renders to the same bytes; the report keeps each byte as \udcXX.
    EXPECT_EQ (contentsOf (path ("taped_\xfe/a_\xff.wav")), contentsOf (path ("taped_\xfe/-c.wav")));
    EXPECT_EQ (contentsOf (path ("taped_\xfe/b_\xe9t\xe9.wav")), contentsOf (path ("taped_\xfe/-c.wav")));
    const auto report = contentsOf (path ("taped_\xfe/report_\xff.json"));
    EXPECT_NE (report.find ("album_\\udcfe/a_\\udcff.wav"), std::string::npos) << report;
}

namespace
{
    // The renderer started in the background, for sending it a signal; its output goes to
    // outputDescriptor if one is given, else nowhere.
    pid_t startRenderer (const std::vector<std::string>& arguments, int outputDescriptor = -1)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);

        if (outputDescriptor >= 0)
            posix_spawn_file_actions_adddup2 (&actions, outputDescriptor, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        const auto child = spawnRenderer (arguments, actions);
        posix_spawn_file_actions_destroy (&actions);
        return child;
    }

    bool hasHiddenFile (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*"))
            if (entry.getFile().getFileName().startsWith ("."))
                return true;

        return false;
    }

    // Every signal that can end a run from outside, with the status it ends with.
    const std::pair<int, int> stoppingSignals[] { { SIGHUP, 129 }, { SIGINT, 130 }, { SIGQUIT, 131 }, { SIGPIPE, 141 },
                                                  { SIGTERM, 143 }, { SIGXCPU, 152 }, { SIGXFSZ, 153 } };

    // Whether the process's line of /proc status ("SigCgt:", "SigIgn:") holds the signal.
    bool statusHolds (pid_t process, const std::string& field, int signal)
    {
        std::ifstream status ("/proc/" + std::to_string (process) + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind (field, 0) == 0)
                return ((std::stoull (line.substr (field.size()), nullptr, 16) >> (signal - 1)) & 1) != 0;

        return false;
    }

    // True once the process has its handler for SIGTERM in place (the others come with it).
    bool catchesSignals (pid_t process)
    {
        return statusHolds (process, "SigCgt:", SIGTERM);
    }

    // What the process's main thread waits in, as the kernel names it.
    std::string waitingIn (pid_t process)
    {
        std::ifstream channel ("/proc/" + std::to_string (process) + "/task/" + std::to_string (process) + "/wchan");
        return { std::istreambuf_iterator<char> (channel), {} };
    }

    int waitForExit (pid_t child)
    {
        int result = 0;
        return ::waitpid (child, &result, 0) == child && WIFEXITED (result) ? WEXITSTATUS (result) : -1;
    }
}

TEST_F (PathCases, SignalsRemoveTheTemporaryFilesAndExitWithTheirStatus)
{
    // Long enough at 16x with small blocks to be caught while rendering.
    writeAudioFile (file ("long.wav"), test::makeSignal (2, 44100 * 60), 44100.0, 16);

    for (const auto [signal, status] : stoppingSignals)
    {
        const auto before = listing (folderPath());
        const auto child = startRenderer ({ path ("long.wav"), path ("kept.wav"), "--force", "--set", "oversample=16x",
                                            "--set", "color=R", "--block", "16", "--save-state", path ("saved.state") });
        ASSERT_GT (child, 0);

        // The temporary files exist from just before the first block.
        for (int waited = 0; ! hasHiddenFile (folder) && waited < 20000; ++waited)
            juce::Thread::sleep (1);

        ASSERT_TRUE (hasHiddenFile (folder)) << "the render never started";
        ::kill (child, signal);

        EXPECT_EQ (waitForExit (child), status) << "signal " << signal;
        EXPECT_EQ (listing (folderPath()), before) << "signal " << signal;
        EXPECT_EQ (file ("kept.wav").loadFileAsString(), "keep me");
    }
}

// A signal the run was started ignoring, as nohup starts it with SIGHUP, stays ignored.
TEST_F (PathCases, ASignalIgnoredAtStartStaysIgnored)
{
    writeAudioFile (file ("long.wav"), test::makeSignal (2, 44100 * 60), 44100.0, 16);
    const auto before = listing (folderPath());
    const auto previous = std::signal (SIGHUP, SIG_IGN);
    const auto child = startRenderer ({ path ("long.wav"), path ("out.wav"), "--set", "oversample=16x", "--block", "16" });
    std::signal (SIGHUP, previous);
    ASSERT_GT (child, 0);

    for (int waited = 0; ! catchesSignals (child) && waited < 20000; ++waited)
        juce::Thread::sleep (1);

    EXPECT_TRUE (statusHolds (child, "SigIgn:", SIGHUP));
    EXPECT_FALSE (statusHolds (child, "SigCgt:", SIGHUP));
    ::kill (child, SIGHUP);
    juce::Thread::sleep (100);
    int result = 0;
    EXPECT_EQ (::waitpid (child, &result, WNOHANG), 0) << "SIGHUP stopped the run";

    ::kill (child, SIGTERM);
    EXPECT_EQ (waitForExit (child), 143);
    EXPECT_EQ (listing (folderPath()), before);
}

// A signal held while the results move into place interrupts no other system call: the warning
// that follows them, written to a reader slow to take it, still arrives whole.
TEST_F (PathCases, AHeldSignalLetsTheWarningsFinish)
{
    int pipeEnds[2];
    ASSERT_EQ (::pipe2 (pipeEnds, O_CLOEXEC), 0);

    // The pipe full before the renderer starts, so that its first line waits for the reader.
    ::fcntl (pipeEnds[1], F_SETFL, O_NONBLOCK);
    const std::string filler (4096, 'x');
    size_t filled = 0;

    for (ssize_t wrote; (wrote = ::write (pipeEnds[1], filler.data(), filler.size())) > 0;)
        filled += static_cast<size_t> (wrote);

    ::fcntl (pipeEnds[1], F_SETFL, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
    const auto child = spawnRenderer ({ path ("in.wav"), path ("out.wav"), "--set", "output=24", "--save-state", path ("out.state") }, actions);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    ASSERT_GT (child, 0);

    for (int waited = 0; waitingIn (child).find ("pipe_write") == std::string::npos && waited < 20000; ++waited)
        juce::Thread::sleep (1);

    ASSERT_NE (waitingIn (child).find ("pipe_write"), std::string::npos) << "the warning never waited for the reader";
    ASSERT_TRUE (file ("out.wav").existsAsFile() && file ("out.state").existsAsFile());
    ::syscall (SYS_tgkill, child, child, SIGTERM);

    // Taken by the thread before the reader makes room, which would end the wait without it.
    for (int waited = 0; statusHolds (child, "SigPnd:", SIGTERM) && waited < 20000; ++waited)
        juce::Thread::sleep (1);

    std::string received;
    char chunk[4096];

    for (ssize_t got; (got = ::read (pipeEnds[0], chunk, sizeof (chunk))) != 0;)
        if (got > 0)
            received.append (chunk, static_cast<size_t> (got));

    ::close (pipeEnds[0]);
    EXPECT_EQ (waitForExit (child), 143);
    ASSERT_GE (received.size(), filled);
    EXPECT_EQ (received.find ("warning: the output peaks at +", filled), filled) << received.substr (filled);
}

// Each command stopped at moments spread over its run: whatever it has moved into place is whole,
// as an uninterrupted run writes it, and nothing else is there, not even a folder it made.
TEST_F (PathCases, ASignalAtAnyMomentLeavesTheFinishedFilesAndNothingElse)
{
    file ("music").createDirectory();

    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        writeAudioFile (file (juce::String ("music/") + name), test::makeSignal (2, 44100 * 2), 44100.0, 16);

    file ("jobs.tsv").replaceWithText ("music/a.wav\trun/a.wav\tdrive=6\nmusic/b.wav\trun/b.wav\tcolor=S\n");
    const std::vector<std::string> slow { "--set", "oversample=16x", "--block", "64", "-j", "2" };

    const std::pair<const char*, std::vector<std::string>> commands[] {
        { "render", { path ("music/a.wav"), path ("run/a.wav"), "--set", "oversample=16x", "--match-loudness",
                      "--save-state", path ("run/a.state") } },
        { "batch", { path ("music"), "--out-dir", path ("run/made/deeper") } },
        { "sweep", { "sweep", path ("music/a.wav"), "--vary", "drive=0,6,12", "--keep-audio", "--out", path ("run/made") } },
        { "compare", { "compare", path ("music/a.wav"), path ("music/b.wav"), "--out", path ("run/made") } },
        { "manifest", { "--manifest", path ("jobs.tsv"), "--report", path ("run/report.json") } },
    };

    constexpr int moments = 8;
    size_t nextSignal = 0;

    for (auto [command, arguments] : commands)
    {
        if (std::string (command) != "render" && std::string (command) != "compare")
            arguments.insert (arguments.end(), slow.begin(), slow.end());

        // What an uninterrupted run leaves, and how long it takes.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        std::filesystem::create_directory (path ("run"));
        ASSERT_EQ (waitForExit (startRenderer (arguments)), 0) << command;
        const auto runTime = juce::Time::getMillisecondCounterHiRes() - started;
        const auto finished = listingUnder (path ("run"));

        for (int moment = 0; moment < moments; ++moment)
        {
            const auto [signal, status] = stoppingSignals[nextSignal++ % std::size (stoppingSignals)];
            const auto at = juce::String (command) + ", signal " + juce::String (signal) + " at " + juce::String (moment) + "/" + juce::String (moments);
            std::filesystem::remove_all (path ("run"));
            std::filesystem::create_directory (path ("run"));

            const auto child = startRenderer (arguments);
            ASSERT_GT (child, 0);

            for (int waited = 0; ! catchesSignals (child) && waited < 20000; ++waited)
                juce::Thread::sleep (1);

            juce::Thread::sleep (juce::roundToInt (runTime * moment / moments));
            ::kill (child, signal);
            const auto exitCode = waitForExit (child);
            const auto left = listingUnder (path ("run"));

            // A run that ended before the signal left everything (checked name by name below).
            EXPECT_TRUE (exitCode == status || (exitCode == 0 && left.size() == finished.size())) << at << ": exit " << exitCode;

            for (const auto& [name, kind] : left)
            {
                const auto whole = finished.find (name);
                ASSERT_TRUE (whole != finished.end()) << at << ": " << name << " is left";

                // The report holds the render's time, whose digits vary.
                if (juce::String (name).endsWith (".json"))
                    EXPECT_EQ (kind.substr (0, 5), "file:") << at << ": " << name;
                else if (kind != "folder")
                    EXPECT_EQ (kind, whole->second) << at << ": " << name;
                else
                    EXPECT_FALSE (std::filesystem::is_empty (path ("run/" + name))) << at << ": " << name << " is left empty";
            }
        }

        std::filesystem::remove_all (path ("run"));
    }
}

// SIGPIPE comes from the output itself. A batch whose reader has gone stops at the next line it
// prints, as a signal stops it; a run whose results are all in place when it prints its summary
// has succeeded, reader or not (`corvane-render IN OUT | true`).
TEST_F (PathCases, AClosedOutputStreamStopsOnlyWhatIsStillRendering)
{
    writeAudioFile (file ("long.wav"), test::makeSignal (2, 44100 * 60), 44100.0, 16);

    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> written; // what out/ holds afterwards
    };

    const Case cases[] {
        { { "@in.wav", "@long.wav", "--out-dir", "@out", "-j", "2", "--set", "oversample=16x", "--block", "16" }, 141, { "in.wav" } },
        { { "@in.wav", "@out/in.wav", "--report", "@out/report.json" }, 0, { "in.wav", "report.json" } },
        { { "compare", "@in.wav", "@in_\xff.wav", "--out", "@out" }, 0, { "compare.png" } },
        { { "demo-loop", "@out/loop.wav" }, 0, { "loop.wav" } },
    };

    for (const auto& [arguments, exitCode, written] : cases)
    {
        int pipeEnds[2];
        ASSERT_EQ (::pipe2 (pipeEnds, O_CLOEXEC), 0);
        ::close (pipeEnds[0]);
        const auto previous = std::signal (SIGPIPE, SIG_DFL); // as a shell starts it
        const auto child = startRenderer (resolve (arguments), pipeEnds[1]);
        std::signal (SIGPIPE, previous);
        ::close (pipeEnds[1]);
        ASSERT_GT (child, 0);

        EXPECT_EQ (waitForExit (child), exitCode) << arguments[0];
        Listing expected;

        for (const auto& name : written)
            expected[name] = kindOf (path ("out/" + name));

        EXPECT_EQ (listing (path ("out")), expected) << arguments[0];
        std::filesystem::remove_all (path ("out"));
    }
}

TEST_F (PathCases, SignalStopsABatchOnceSomeFilesAreInPlace)
{
    writeAudioFile (file ("long.wav"), test::makeSignal (2, 44100 * 60), 44100.0, 16);
    file ("out").createDirectory();

    const auto child = startRenderer ({ path ("in.wav"), path ("long.wav"), "--out-dir", path ("out"), "-j", "2",
                                        "--set", "oversample=16x", "--block", "16" });
    ASSERT_GT (child, 0);

    for (int waited = 0; ! file ("out/in.wav").existsAsFile() && waited < 20000; ++waited)
        juce::Thread::sleep (1);

    ASSERT_TRUE (file ("out/in.wav").existsAsFile()) << "the short file was never finished";
    ::kill (child, SIGINT);

    // The finished file stays; the one in flight leaves nothing, and the batch does not go on.
    EXPECT_EQ (waitForExit (child), 130);
    const Listing expected { { "in.wav", kindOf (path ("out/in.wav")) } };
    EXPECT_EQ (listing (path ("out")), expected);
}

// The folder every command writes into is made with its parents when missing; a run that writes
// nothing there leaves none of them behind.
TEST_F (PathCases, OutputFoldersAreMadeForARunThatWrites)
{
    writeAudioFile (file ("at48k.wav"), test::makeSignal (2, 3000), 48000.0, 16);
    writeAudioFile (file ("long.wav"), test::makeSignal (2, 44100 * 4), 44100.0, 16);
    file ("jobs.tsv").replaceWithText ("in.wav\tnew/m/a.wav\tdrive=6\nin.wav\tnew/m/n/b.wav\n");
    file ("failing-jobs.tsv").replaceWithText ("missing.wav\tnew/m/a.wav\n");

    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message; // in the one line printed on failure
        std::string written; // what the run leaves under new/, empty when nothing
    };

    const Case cases[] {
        { { "@in.wav", "--out-dir", "@new/a/b" }, 0, "", "a/b/in.wav" },
        { { "sweep", "@in.wav", "--vary", "drive=0,6", "--out", "@new/s" }, 0, "", "s/sweep.png" },
        { { "compare", "@in.wav", "@in_\xff.wav", "--out", "@new/c/d" }, 0, "", "c/d/compare.png" },
        { { "@in.wav", "--out-dir", "@new/a", "--set", "colour=R" }, 2, "colour", "" },
        { { "@fifo.wav", "--out-dir", "@new/a/b" }, 1, "fifo.wav", "" },
        { { "sweep", "@fifo.wav", "--vary", "drive=0,6", "--out", "@new/s" }, 1, "fifo.wav", "" },
        { { "compare", "@in.wav", "@at48k.wav", "--out", "@new/c/d" }, 1, "same rate", "" },
        { { "@in.wav", "--out-dir", "@kept.wav/a" }, 1, "cannot make the folder", "" },
        { { "@in.wav", "--out-dir", "@kept.wav" }, 1, "cannot make the folder", "" },
        // One render makes the folders of all it writes.
        { { "@in.wav", "@new/r/out.wav" }, 0, "", "r/out.wav" },
        { { "@in.wav", "@new/r/out.wav", "--report", "@new/r/report.json", "--save-state", "@new/s/saved.state" }, 0, "", "s/saved.state" },
        { { "@in.wav", "@new/r/out.wav", "--delta", "@new/d/delta.wav" }, 0, "", "d/delta.wav" },
        // Too short to measure: the render fails once it has run.
        { { "@in.wav", "@new/r/out.wav", "--report", "@new/q/report.json", "--target-loudness", "-14" }, 1, "cannot be measured", "" },
        { { "@in.wav", "@kept.wav/out.wav" }, 1, "kept.wav: it exists and is not a folder", "" },
        // A manifest makes each job's folder.
        { { "--manifest", "@jobs.tsv" }, 0, "", "m/n/b.wav" },
        { { "--manifest", "@failing-jobs.tsv" }, 1, "missing.wav", "" },
        { { "audition", "@long.wav", "--preset", "Master Glue", "--out", "@new/a/b" }, 0, "", "a/b/index.html" },
        { { "audition", "@long.wav", "--excerpt", "100:10", "--out", "@new/a/b" }, 1, "after the input's end", "" },
        { { "demo-loop", "@new/l/loop.flac" }, 0, "", "l/loop.flac" },
    };

    for (const auto& [arguments, exitCode, message, written] : cases)
    {
        const auto description = arguments[0] + " ... " + arguments.back();
        const auto run = runRenderer (resolve (arguments), 60000, folderPath());
        EXPECT_EQ (run.exitCode, exitCode) << description << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (message)) << description << "\n" << run.output;

        if (written.empty())
            EXPECT_FALSE (std::filesystem::exists (path ("new"))) << description;
        else
            EXPECT_EQ (kindOf (path ("new/" + written)).substr (0, 5), "file:") << description;

        std::filesystem::remove_all (path ("new"));
    }

    EXPECT_EQ (file ("kept.wav").loadFileAsString(), "keep me");
}
