/*
 * Reading goes through openRegularFile, which turns away anything but a regular file, and
 * readRegularFile adds a size limit on top. FileDescriptor owns the open descriptor and closes it
 * when it is destroyed or assigned over. The remaining functions answer questions about names,
 * with fileIdentity reducing a name to a string that can be compared. Paths pass through rawPath
 * on their way to the system, so names that are not UTF-8 work as well.
 */
#include "files/RegularFiles.h"

#include "terminal/Failures.h"
#include "files/RawNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace
{
    // what is put straight before the path, so one that is not empty has to bring its own trailing
    // space.
    juce::String cannotRead (const juce::String& what, const juce::File& file, const juce::String& why)
    {
        return "cannot read " + what + file.getFullPathName() + ": " + why;
    }

    juce::String systemError()
    {
        return juce::String (std::strerror (errno)).toLowerCase();
    }

    // Whole mebibytes are shown as such: 2097152 gives "2 MiB", 1500000 gives "1500000 bytes".
    juce::String sizeLimit (size_t maxBytes)
    {
        return maxBytes % (1 << 20) == 0 ? juce::String (maxBytes >> 20) + " MiB" : juce::String (maxBytes) + " bytes";
    }
}

FileDescriptor& FileDescriptor::operator= (FileDescriptor&& other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor it should keep.
    if (this != &other)
    {
        close();
        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

bool FileDescriptor::close()
{
    // fd is cleared before closing, so a second call or the destructor does nothing and the
    // number, which the system may hand out again, is not closed twice. With nothing open the
    // result is true.
    const auto closing = std::exchange (fd, -1);
    return closing < 0 || ::close (closing) == 0;
}

juce::String describeKind (mode_t mode)
{
    if (S_ISDIR (mode)) return "a folder";
    if (S_ISCHR (mode) || S_ISBLK (mode)) return "a device";
    if (S_ISFIFO (mode)) return "a FIFO";
    if (S_ISSOCK (mode)) return "a socket";
    return "not a regular file";
}

FileDescriptor openRegularFile (const juce::File& file, const juce::String& what)
{
    const auto path = rawPath (file);
    struct stat status {};

    // Looked at before opening, which a device may react to; checked again on what was opened,
    // in case the name was swapped in between.
    if (::stat (path.c_str(), &status) != 0)
        throw RenderFailure (cannotRead (what, file, errno == ENOENT ? "no such file" : systemError()));

    if (! S_ISREG (status.st_mode))
        throw RenderFailure (cannotRead (what, file, "it is " + describeKind (status.st_mode)));

    // O_NONBLOCK keeps the open from waiting if the name has become a FIFO, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    FileDescriptor descriptor (::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (descriptor.get() < 0)
        throw RenderFailure (cannotRead (what, file, systemError()));

    if (::fstat (descriptor.get(), &status) != 0 || ! S_ISREG (status.st_mode))
        throw RenderFailure (cannotRead (what, file, "it changed while being opened"));

    return descriptor;
}

juce::MemoryBlock readRegularFile (const juce::File& file, const juce::String& what, size_t maxBytes)
{
    const auto descriptor = openRegularFile (file, what);
    juce::MemoryBlock contents;
    char chunk[65536];

    // One byte past the limit tells a file at the limit from a longer one, even if it grows.
    while (contents.getSize() <= maxBytes)
    {
        // With a limit of 100000, the first read asks for 65536 bytes and, if that is filled, the
        // next for 34465. Reaching 100001 ends the loop and throws; a file of exactly 100000 gets
        // one more read, which returns 0.
        const auto got = ::read (descriptor.get(), chunk, std::min (sizeof (chunk), maxBytes + 1 - contents.getSize()));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            throw RenderFailure (cannotRead (what, file, systemError()));

        if (got == 0)
            return contents;

        contents.append (chunk, static_cast<size_t> (got));
    }

    throw FileTooLarge (cannotRead (what, file, "it is larger than " + sizeLimit (maxBytes)));
}

// Whatever exists is known by device and inode, so hard links and symbolic links to one file
// compare equal. Other names are known by path, which begins with a slash and so cannot be
// mistaken for a number pair.
std::string fileIdentity (const juce::File& file)
{
    const auto path = rawPath (file);
    struct stat status {};

    // A link to nothing is known as itself, whatever it would lead to.
    if (::stat (path.c_str(), &status) == 0 || ::lstat (path.c_str(), &status) == 0)
        return std::to_string (status.st_dev) + ":" + std::to_string (status.st_ino);

    const std::filesystem::path named (path);
    std::error_code error;
    // Links in the folder part are resolved, so two routes to a file not yet made give the same
    // string. If that fails, the path is only tidied as text.
    const auto folder = std::filesystem::weakly_canonical (named.parent_path(), error);
    return (error ? named.parent_path().lexically_normal() : folder) / named.filename();
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    return fileIdentity (a) == fileIdentity (b);
}

void requireFolder (const juce::File& folder, const juce::String& what)
{
    std::error_code error;
    // With an error code given, a missing folder is reported in the status and not thrown, which
    // leaves the wording to the message below.
    const auto status = std::filesystem::status (rawPath (folder), error);

    if (status.type() == std::filesystem::file_type::directory)
        return;

    throw RenderFailure (what + folder.getFullPathName() + (std::filesystem::exists (status) ? " is not a folder" : " does not exist"));
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    // Follows links, and gives false when the path cannot be examined. The answer holds for that
    // moment, which is why openRegularFile makes its own checks.
    return std::filesystem::is_regular_file (rawPath (file), error);
}
