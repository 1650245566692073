// Preloaded into the renderer by the fault tests (InjectedFault.h): one system call made to fail,
// or to race another process, at the moment that shows a guard. Which call, and what happens, come
// from the environment:
//   CORVANE_FAULT_CALL    fsync, mkdir or open
//   CORVANE_FAULT_NTH     the call it happens at, counting from 1 (default 1); mkdir and open
//                         count only calls with CORVANE_FAULT_PATH
//   CORVANE_FAULT_ACTION  fail:   the call fails with CORVANE_FAULT_ERRNO (default EIO)
//                         race:   mkdir makes the folder, then fails with EEXIST, as when another
//                                 process made it in between
//                         swap:   CORVANE_FAULT_FROM is renamed to CORVANE_FAULT_PATH first
//                         signal: SIGTERM arrives first
// Plain libc only: it runs inside the renderer before and after anything else.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const char* setting (const char* name, const char* fallback = "")
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? value : fallback;
    }

    std::atomic<int> callsSeen { 0 };

    // True once: at the chosen call of this function (with the chosen path, if it takes one).
    bool isTheCall (const char* function, const char* path)
    {
        if (std::strcmp (setting ("CORVANE_FAULT_CALL"), function) != 0)
            return false;

        if (path != nullptr && std::strcmp (setting ("CORVANE_FAULT_PATH"), path) != 0)
            return false;

        return callsSeen.fetch_add (1) + 1 == std::atoi (setting ("CORVANE_FAULT_NTH", "1"));
    }

    bool is (const char* action)
    {
        return std::strcmp (setting ("CORVANE_FAULT_ACTION"), action) == 0;
    }

    // Done before the call itself; false when the call is to fail instead.
    bool actBefore()
    {
        if (is ("swap"))
            std::rename (setting ("CORVANE_FAULT_FROM"), setting ("CORVANE_FAULT_PATH"));

        if (is ("signal"))
            ::kill (::getpid(), SIGTERM);

        if (is ("fail"))
        {
            errno = std::atoi (setting ("CORVANE_FAULT_ERRNO", "5"));
            return false;
        }

        return true;
    }

    template <typename Function>
    Function next (const char* name)
    {
        return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
    }

    int openNext (const char* name, const char* path, int flags, va_list arguments)
    {
        const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t> (va_arg (arguments, int)) : mode_t {};

        if (isTheCall ("open", path) && ! actBefore())
            return -1;

        return next<int (*) (const char*, int, ...)> (name) (path, flags, mode);
    }
}

extern "C"
{
    int fsync (int descriptor)
    {
        if (isTheCall ("fsync", nullptr) && ! actBefore())
            return -1;

        return next<int (*) (int)> ("fsync") (descriptor);
    }

    int mkdir (const char* path, mode_t mode)
    {
        const auto real = next<int (*) (const char*, mode_t)> ("mkdir");

        if (! isTheCall ("mkdir", path))
            return real (path, mode);

        if (is ("race"))
        {
            real (path, mode);
            errno = EEXIST;
            return -1;
        }

        return actBefore() ? real (path, mode) : -1;
    }

    int open (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto result = openNext ("open", path, flags, arguments);
        va_end (arguments);
        return result;
    }

    int open64 (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto result = openNext ("open64", path, flags, arguments);
        va_end (arguments);
        return result;
    }
}
