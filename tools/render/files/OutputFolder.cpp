/*
 * Makes missing output folders and takes the empty ones away again. OutputFolder does the work for
 * one path, recording each folder it creates both for its own destructor and for the signal
 * handler. OutputFolders keeps several until the run ends, while JobFolders shares one among
 * concurrent jobs by counting them under a lock.
 */
#include "files/OutputFolder.h"

#include "terminal/Failures.h"
#include "files/RawNames.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace
{
    bool isNamed (const std::filesystem::path& path) // by anything, a broken link too
    {
        struct stat status {};
        // A failure for any reason counts as missing; mkdir then reports the cause.
        return ::lstat (path.c_str(), &status) == 0;
    }
}

OutputFolder::OutputFolder (const juce::File& folder)
{
    const auto fail = [&] (const juce::String& why)
    {
        throw RenderFailure ("cannot make the folder " + folder.getFullPathName() + ": " + why);
    };

    // The missing part of the path, innermost first.
    std::vector<std::filesystem::path> missing;

    for (auto path = std::filesystem::path (rawPath (folder)).lexically_normal(); ! path.empty() && ! isNamed (path);
         path = path.parent_path())
    {
        // With only /a present, /a/b/c gives /a/b/c, then /a/b.
        missing.push_back (path);

        if (path == path.parent_path())
            break;
    }

    try
    {
        for (auto part = missing.rbegin(); part != missing.rend(); ++part)
        {
            // A signal between mkdir and the registration would leave the folder behind.
            const SignalCleanup::Deferral untilRegistered;

            if (::mkdir (part->c_str(), 0777) != 0)
            {
                if (errno == EEXIST && std::filesystem::is_directory (*part))
                    continue; // made by someone else meanwhile: theirs to keep

                fail (juce::String (std::strerror (errno)).toLowerCase());
            }

            // Recorded first, so that the catch below removes the folder if registering it throws.
            made.push_back (part->native());
            registrations.emplace_back (made.back(), SignalCleanup::Registration::Kind::madeFolder);
        }

        std::error_code error;

        if (! std::filesystem::is_directory (rawPath (folder), error))
            fail ("it exists and is not a folder");
    }
    catch (...)
    {
        // The destructor does not run when the constructor throws.
        removeEmptyMadeFolders();
        throw;
    }
}

OutputFolder::~OutputFolder()
{
    removeEmptyMadeFolders();
}

void OutputFolder::removeEmptyMadeFolders()
{
    // Innermost first, so parents can empty; rmdir fails on a folder with contents, which
    // therefore stays.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        ::rmdir (folder->c_str());
}

OutputFolders::~OutputFolders()
{
    // Popped by hand because the deque's own destructor promises no order.
    while (! folders.empty())
        folders.pop_back();
}

void OutputFolders::makeFolderOf (const juce::File& file)
{
    folders.emplace_back (file.getParentDirectory());
}

std::unique_ptr<JobFolders::Use> JobFolders::useFolderOf (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto path = rawPath (folder);
    const std::scoped_lock guard (lock);
    // A new entry starts at zero jobs. The lock stays held while the folder is made, so a second
    // job waits until it exists.
    auto& [jobs, made] = inUse[path];

    if (jobs == 0)
    {
        try
        {
            made = std::make_unique<OutputFolder> (folder);
        }
        catch (...)
        {
            inUse.erase (path);
            throw;
        }
    }

    ++jobs;
    return std::make_unique<Use> (*this, path);
}

void JobFolders::release (const std::string& folder)
{
    const std::scoped_lock guard (lock);

    // Erasing destroys the OutputFolder under the lock, so no job can join it during removal.
    if (--inUse[folder].first == 0)
        inUse.erase (folder);
}
