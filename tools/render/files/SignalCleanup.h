#pragma once

#include <string>

// The signals that end a run from outside (SIGHUP from a closed terminal, SIGINT, SIGQUIT, SIGTERM,
// SIGPIPE from an output stream whose reader went away, SIGXCPU and SIGXFSZ from a resource limit)
// end the program at once with 128 plus the signal, after removing the temporary files and the
// folders made for the run that are still empty: a stopped run leaves its finished files and
// nothing else, even in the middle of a decode. Safe to use from several render threads at once.
namespace SignalCleanup
{
    // One temporary file per parallel render, and the state and report files beside them; a sweep
    // that keeps its audio holds one per setting (at most 256) and its three result files. The
    // folders made for an output take one each: a batch's jobs hold theirs while they run.
    inline constexpr int maxTemporaryFiles = 259;
    inline constexpr int maxMadeFolders = 256;

    // Installs the handlers; a signal the program was started ignoring stays ignored.
    void install();

    // From here on the signals wait until the program ends: its results are being moved into
    // place, and stopping between two of those moves would leave a half-finished set. A SIGPIPE
    // from here on, from printing to a closed pipe, no longer counts.
    void holdUntilExit();

    // The status to end with: 128 plus a signal that arrived while held, or else the command's own.
    int exitStatus (int commandStatus);

    // The signals wait while the object lives, on every thread: e.g. from creating a file until
    // it is registered, or while one finished file is moved into place. A signal that arrived
    // meanwhile takes effect when the last Deferral ends.
    class Deferral
    {
    public:
        Deferral();
        ~Deferral();

        Deferral (const Deferral&) = delete;
        Deferral& operator= (const Deferral&) = delete;
    };

    // Removes the file, or the folder if it is empty by then, on a signal while the object lives.
    class Registration
    {
    public:
        enum class Kind { temporaryFile, madeFolder };

        explicit Registration (const std::string& path, Kind kind = Kind::temporaryFile);
        ~Registration();

        Registration (const Registration&) = delete;
        Registration& operator= (const Registration&) = delete;

    private:
        int slot;
    };
}
