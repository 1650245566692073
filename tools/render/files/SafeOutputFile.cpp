/*
 * Produces an output file so that its name leads either to what was there before or to the
 * complete result. The constructor settles the real target and creates a temporary file in the
 * same folder, which keeps the final rename within one file system. write() fills that file, and
 * commit(), called last, moves it onto the target. If commit() is never reached or throws, the
 * destructor deletes the temporary file.
 */
#include "files/SafeOutputFile.h"

#include "terminal/Failures.h"
#include "files/RawNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    juce::String cannotWrite (const juce::File& file, const juce::String& why)
    {
        return "cannot write " + file.getFullPathName() + ": " + why;
    }

    juce::String alreadyExists (const juce::File& file)
    {
        return file.getFullPathName() + " already exists; add --force to replace it";
    }

    juce::String systemError()
    {
        return juce::String (std::strerror (errno)).toLowerCase();
    }

    // What the output name leads to: itself, or the regular file a link at it points to.
    // Throws for anything that is not a regular file or a name still free.
    juce::File resolveTarget (const juce::File& named)
    {
        const auto path = rawPath (named);
        struct stat status {};

        // lstat sees a link itself, not what it points to. Any failure counts as a free name here;
        // a missing folder is reported by the constructor.
        if (::lstat (path.c_str(), &status) != 0)
            return named;

        if (S_ISLNK (status.st_mode))
        {
            if (::stat (path.c_str(), &status) != 0)
                throw RenderFailure (cannotWrite (named, "it is a link to nothing"));

            if (! S_ISREG (status.st_mode))
                throw RenderFailure (cannotWrite (named, "it is a link to " + describeKind (status.st_mode)
                                                         + "; only a regular file is replaced"));

            // With the whole chain of links resolved, the rename replaces the file at its end and
            // the links stay in place.
            return fileFromRawPath (std::filesystem::canonical (path).native());
        }

        if (! S_ISREG (status.st_mode))
            throw RenderFailure (cannotWrite (named, "it is " + describeKind (status.st_mode) + "; only a regular file is replaced"));

        return named;
    }

    // Fails with EEXIST, atomically, when the target exists.
    int renameWithoutReplacing (const std::string& from, const std::string& to)
    {
       #if defined (__APPLE__)
        return ::renamex_np (from.c_str(), to.c_str(), RENAME_EXCL);
       #else
        return ::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
       #endif
    }

    // The permissions a newly created file gets, as for any program: 0666 less the umask.
    mode_t newFileMode()
    {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644, where mkostemp alone would leave 0600.
        const auto mask = ::umask (0);
        ::umask (mask);
        return 0666 & ~mask;
    }
}

SafeOutputFile::SafeOutputFile (const juce::File& named, bool replace)
    : target (resolveTarget (named)),
      replaceExisting (replace)
{
    std::error_code error;

    if (! std::filesystem::is_directory (rawPath (target.getParentDirectory()), error))
        throw RenderFailure (cannotWrite (named, "the folder " + target.getParentDirectory().getFullPathName() + " does not exist"));

    // Refuses early, before any rendering is spent; commit() checks again at the moment of the
    // rename.
    if (std::filesystem::exists (rawPath (target), error) && ! replaceExisting)
        throw RenderFailure (alreadyExists (named));

    // A fixed-length name, so that any name the file system takes for the output works.
    auto pattern = rawPath (target.getParentDirectory().getChildFile (".corvane-XXXXXX"));
    // Held to the end of the constructor: a signal between creating the file and registering it
    // would leave the file behind.
    const SignalCleanup::Deferral untilRegistered;
    // mkostemp replaces the X's in pattern itself, so afterwards pattern holds the name really
    // created.
    descriptor = FileDescriptor (::mkostemp (pattern.data(), O_CLOEXEC));

    if (descriptor.get() < 0)
        throw RenderFailure (cannotWrite (named, "cannot create a file in " + target.getParentDirectory().getFullPathName()
                                                 + ": " + systemError()));

    temporaryPath = pattern;
    registration.emplace (temporaryPath);
    ::fchmod (descriptor.get(), newFileMode());
}

SafeOutputFile::~SafeOutputFile()
{
    if (! committed)
        ::unlink (temporaryPath.c_str());
}

void SafeOutputFile::write (const void* data, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        // The system may take fewer bytes than asked: of 10000, perhaps 4096, and the next round
        // offers the other 5904. An interrupted call returns -1, counts as 0 and is tried again.
        const auto written = ::write (descriptor.get(), static_cast<const char*> (data) + done, size - done);

        if (written < 0 && errno != EINTR)
            throw RenderFailure (cannotWrite (target, systemError()));

        done += static_cast<size_t> (std::max<ssize_t> (written, 0));
    }
}

void SafeOutputFile::commit()
{
    // Both must succeed before the rename, or the target's name could lead to data that never
    // reached the disk.
    if (::fsync (descriptor.get()) != 0 || ! descriptor.close())
        throw RenderFailure (cannotWrite (target, systemError()));

    // The target may have appeared, or been swapped for something else, while we were rendering.
    resolveTarget (target);

    const auto targetPath = rawPath (target);
    const auto moved = replaceExisting ? std::rename (temporaryPath.c_str(), targetPath.c_str())
                                       : renameWithoutReplacing (temporaryPath, targetPath);

    if (moved != 0)
        throw RenderFailure (errno == EEXIST ? alreadyExists (target)
                                             : "cannot move the result into place at " + target.getFullPathName() + ": " + systemError());

    // Set only after the move, so that every throw above still has the destructor remove the
    // temporary file.
    committed = true;
}
