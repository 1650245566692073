/*
 * Deletes registered temporary files when SIGINT or SIGTERM ends the program. A Registration
 * copies its path into a fixed slot and then raises the slot's flag; the handler unlinks the path
 * of each raised slot and exits. Deferral and holdUntilExit block both signals for stretches that
 * must not be interrupted.
 */
#include "SignalCleanup.h"

#include "Failures.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
    // Fixed storage: the handler may only touch memory that is never reallocated.
    constexpr int numSlots = 4;
    char registeredPaths[numSlots][PATH_MAX];
    volatile std::sig_atomic_t slotInUse[numSlots] {};

    // Uses only unlink and _exit, which POSIX allows in a signal handler. exit would run static
    // destructors and atexit functions in the middle of whatever was interrupted.
    void removeAndExit (int signal)
    {
        for (int slot = 0; slot < numSlots; ++slot)
            if (slotInUse[slot] != 0)
                ::unlink (registeredPaths[slot]);

        ::_exit (128 + signal);
    }

    sigset_t handledSignals()
    {
        sigset_t signals;
        sigemptyset (&signals);
        sigaddset (&signals, SIGINT);
        sigaddset (&signals, SIGTERM);
        return signals;
    }
}

namespace SignalCleanup
{
    void install()
    {
        struct sigaction action {};
        action.sa_handler = removeAndExit;
        // While one of the two signals is handled the other waits, so the cleanup is not entered
        // twice.
        action.sa_mask = handledSignals();

        for (const auto signal : { SIGINT, SIGTERM })
        {
            struct sigaction previous {};

            if (sigaction (signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
                sigaction (signal, &action, nullptr);
        }
    }

    void holdUntilExit()
    {
        const auto signals = handledSignals();
        sigprocmask (SIG_BLOCK, &signals, nullptr);
    }

    Deferral::Deferral()
    {
        const auto signals = handledSignals();
        // Keeps the earlier mask so that deferrals can nest: the inner one restores a mask in
        // which the signals are still blocked.
        sigprocmask (SIG_BLOCK, &signals, &previous);
    }

    Deferral::~Deferral()
    {
        sigprocmask (SIG_SETMASK, &previous, nullptr);
    }

    Registration::Registration (const std::string& path) : slot (-1)
    {
        for (int candidate = 0; candidate < numSlots && slot < 0; ++candidate)
            if (slotInUse[candidate] == 0)
                slot = candidate;

        // Throwing here means the destructor never runs, so it cannot index with -1. The size must
        // stay below PATH_MAX to leave room for the terminating zero.
        if (slot < 0 || path.size() >= PATH_MAX)
            throw RenderFailure ("cannot keep track of the temporary file " + juce::String (path));

        std::memcpy (registeredPaths[slot], path.c_str(), path.size() + 1);
        std::atomic_signal_fence (std::memory_order_seq_cst); // the path is complete before the handler may read it
        slotInUse[slot] = 1;
    }

    Registration::~Registration()
    {
        slotInUse[slot] = 0;
    }
}
