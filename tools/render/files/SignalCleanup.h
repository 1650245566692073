#pragma once

#include <string>

// SIGINT and SIGTERM end the program at once with 130 or 143, after removing the temporary files
// registered here: a stopped run leaves nothing behind, even in the middle of a decode. Safe to
// use from several render threads at once.
namespace SignalCleanup
{
    // One temporary file per parallel render, and the state and report files beside them; a sweep
    // that keeps its audio holds one per setting (at most 256) and its three result files.
    inline constexpr int maxTemporaryFiles = 259;

    // Installs the handlers; a signal the program was started ignoring stays ignored.
    void install();

    // From here on the two signals wait until the program ends: its results are being moved into
    // place, and stopping between two of those moves would leave a half-finished set.
    void holdUntilExit();

    // The two signals wait while the object lives, on every thread: e.g. from creating a file until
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

    // Removes the file on a signal while the object lives.
    class Registration
    {
    public:
        explicit Registration (const std::string& path);
        ~Registration();

        Registration (const Registration&) = delete;
        Registration& operator= (const Registration&) = delete;

    private:
        int slot;
    };
}
