#include "files/SignalCleanup.h"

#include "terminal/Failures.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
    // Fixed storage: the handler may only touch memory that is never reallocated, and lock-free
    // atomics, since it may interrupt any thread at any point.
    constexpr int numSlots = SignalCleanup::maxTemporaryFiles + SignalCleanup::maxMadeFolders;
    char registeredPaths[numSlots][PATH_MAX];

    // 0: free, -1: claimed and being filled in, else what the slot holds.
    constexpr int holdsFile = 1, holdsFolder = 2;
    std::atomic<int> slotInUse[numSlots] {};

    // And the two a resource limit sends (ulimit -t, -f), which would otherwise dump core.
    constexpr int stoppingSignals[] { SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXCPU, SIGXFSZ };

    // How many Deferrals are alive, and the signal that waits for them (0: none).
    std::atomic<int> deferrals { 0 };
    std::atomic<int> pendingSignal { 0 };
    std::atomic<bool> heldUntilExit { false }; // then the handler never exits, and nothing waits for it

    static_assert (std::atomic<int>::is_always_lock_free);

    [[noreturn]] void removeAndExit (int signal)
    {
        for (int slot = 0; slot < numSlots; ++slot)
            if (slotInUse[slot].load() == holdsFile)
                ::unlink (registeredPaths[slot]);

        // A folder empties only once the folders made inside it are gone, in whatever slots they are.
        for (bool removedOne = true; removedOne;)
        {
            removedOne = false;

            for (int slot = 0; slot < numSlots; ++slot)
                if (slotInUse[slot].load() == holdsFolder && ::rmdir (registeredPaths[slot]) == 0)
                {
                    slotInUse[slot].store (0);
                    removedOne = true;
                }
        }

        ::_exit (128 + signal);
    }

    // The signal is recorded before the count is read, and a Deferral counts itself before it reads
    // the signal (both sequentially consistent): at least one side sees the other, so either the
    // handler exits now or the last Deferral to end does.
    void handleSignal (int signal)
    {
        // Once the results are moving into place the run has done its work: a reader of its
        // summary that went away (`corvane-render IN OUT | true`) is no reason to report failure.
        if (signal == SIGPIPE && heldUntilExit.load())
            return;

        pendingSignal.store (signal);

        if (deferrals.load() == 0)
            removeAndExit (signal);
    }

    void beginDeferral()
    {
        deferrals.fetch_add (1);

        if (const auto signal = pendingSignal.load(); signal != 0 && ! heldUntilExit.load())
        {
            // A signal is already on its way out: create nothing more, and leave the exit to
            // whoever holds the last Deferral, so that their file is registered or moved first.
            if (deferrals.fetch_sub (1) == 1)
                removeAndExit (signal);

            for (;;)
                ::pause();
        }
    }

    void endDeferral()
    {
        if (deferrals.fetch_sub (1) == 1)
            if (const auto signal = pendingSignal.load(); signal != 0)
                removeAndExit (signal);
    }
}

namespace SignalCleanup
{
    void install()
    {
        struct sigaction action {};
        action.sa_handler = handleSignal;
        action.sa_flags = SA_RESTART; // a signal that waits for a Deferral must not fail another thread's reads and writes
        sigemptyset (&action.sa_mask);

        for (const auto signal : stoppingSignals)
            sigaddset (&action.sa_mask, signal);

        for (const auto signal : stoppingSignals)
        {
            struct sigaction previous {};

            if (sigaction (signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
                sigaction (signal, &action, nullptr);
        }
    }

    void holdUntilExit()
    {
        beginDeferral();
        heldUntilExit.store (true);
    }

    int exitStatus (int commandStatus)
    {
        const auto signal = pendingSignal.load();
        return signal != 0 ? 128 + signal : commandStatus;
    }

    Deferral::Deferral()
    {
        beginDeferral();
    }

    Deferral::~Deferral()
    {
        endDeferral();
    }

    Registration::Registration (const std::string& path, Kind kind) : slot (-1)
    {
        const auto what = juce::String (kind == Kind::madeFolder ? "the folder " : "the temporary file ") + juce::String (path);

        if (path.size() >= PATH_MAX)
            throw RenderFailure ("cannot keep track of " + what + ": its path is too long");

        for (int candidate = 0; candidate < numSlots && slot < 0; ++candidate)
        {
            // Claimed, not yet in use: the handler skips it until the path is complete.
            auto expected = 0;

            if (slotInUse[candidate].compare_exchange_strong (expected, -1))
                slot = candidate;
        }

        if (slot < 0)
            throw RenderFailure ("cannot keep track of " + what + ": too many at once");

        std::memcpy (registeredPaths[slot], path.c_str(), path.size() + 1);
        slotInUse[slot].store (kind == Kind::madeFolder ? holdsFolder : holdsFile);
    }

    Registration::~Registration()
    {
        slotInUse[slot].store (0);
    }
}
