#pragma once

#include "terminal/Failures.h"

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

// A file over readRegularFile's limit: what it holds is refused, though it could be read.
struct FileTooLarge : RenderFailure
{
    using RenderFailure::RenderFailure;
};

// The whole of FILE, which must be a regular file of at most maxBytes bytes; throws FileTooLarge
// when it is larger, RenderFailure when it cannot be read.
juce::MemoryBlock readRegularFile (const juce::File& file, const juce::String& what, size_t maxBytes);

// True when both names lead to the same file, or would once it is written: one that exists is
// known by device and inode (through links, hard links too), one that does not by its folder
// with links and ".." resolved, and its name.
bool isSameFile (const juce::File& a, const juce::File& b);

// The same file, as text that is equal for equal files: a key for finding clashes among many.
std::string fileIdentity (const juce::File& file);

// Throws RenderFailure "{what}FOLDER does not exist" or "... is not a folder" unless it is one
// (or a link to one). what names the role, e.g. "the output folder ".
void requireFolder (const juce::File& folder, const juce::String& what);

// True for a regular file or a link to one.
bool isRegularFile (const juce::File& file);
