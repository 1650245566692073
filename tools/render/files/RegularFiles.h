#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <utility>

// Files named on the command line are read only when they are regular files (or links to them):
// a device, a FIFO or a folder could block, never end, or be changed by opening it.

// An open file descriptor, closed with the object.
class FileDescriptor
{
public:
    explicit FileDescriptor (int descriptor = -1) : fd (descriptor) {}
    FileDescriptor (FileDescriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
    FileDescriptor& operator= (FileDescriptor&& other) noexcept;
    ~FileDescriptor();

    int get() const { return fd; }

    // Closes it now, reporting whether the system could (a delayed write error shows here).
    bool close();

private:
    int fd;
};

// "a folder", "a device", "a FIFO", "a socket" or "not a regular file".
juce::String describeKind (mode_t mode);

// Opens FILE for reading; throws RenderFailure "cannot read {what}FILE: why" unless it is a
// regular file. what names the role, e.g. "the state file ", or is empty.
FileDescriptor openRegularFile (const juce::File& file, const juce::String& what);

// The whole of FILE, which must be a regular file of at most maxBytes bytes; throws RenderFailure otherwise.
juce::MemoryBlock readRegularFile (const juce::File& file, const juce::String& what, size_t maxBytes);

// True when both names lead to the same file on disk (through links too).
bool isSameFile (const juce::File& a, const juce::File& b);
