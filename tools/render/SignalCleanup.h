#pragma once

#include <csignal>
#include <string>

// SIGINT and SIGTERM end the program at once with 130 or 143, after removing the temporary files
// registered here: a stopped run leaves nothing behind, even in the middle of a decode.
namespace SignalCleanup
{
    // Installs the handlers; a signal the program was started ignoring stays ignored.
    void install();

    // From here on the two signals wait until the program ends: its results are being moved into
    // place, and stopping between two of those moves would leave a half-finished set.
    void holdUntilExit();

    // The two signals wait while the object lives, e.g. from creating a file until it is registered.
    class Deferral
    {
    public:
        Deferral();
        ~Deferral();

        Deferral (const Deferral&) = delete;
        Deferral& operator= (const Deferral&) = delete;

    private:
        sigset_t previous;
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
