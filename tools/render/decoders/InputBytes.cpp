/*
 * Presents a file as one run of bytes in which a range can be swapped for bytes held in memory.
 * Positions count in this altered view; read() turns them back into file offsets, to which
 * readFile() adds the start. The size is taken once, in the constructor, and stays 0 if the file's
 * status cannot be had or nothing follows the start.
 */
#include "decoders/InputBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

InputBytes::InputBytes (int fileDescriptor, off_t startOffset)
    : descriptor (fileDescriptor), start (startOffset)
{
    struct stat status {};

    if (::fstat (descriptor, &status) == 0 && status.st_size > start)
        size = status.st_size - start;
}

off_t InputBytes::length() const
{
    return size - (replacedTo - replacedFrom) + static_cast<off_t> (replacement.size());
}

ssize_t InputBytes::readFile (void* buffer, size_t bytes, off_t offset)
{
    return ::pread (descriptor, buffer, bytes, start + offset);
}

ssize_t InputBytes::read (void* buffer, size_t bytes)
{
    // With bytes 100 to 5000 replaced by 300 others, the replacement ends at 400 and position 450
    // reads the file at 5050. One call never crosses an edge of the replacement, so it may return
    // fewer bytes than asked before the end.
    const auto replacementEnd = replacedFrom + static_cast<off_t> (replacement.size());
    ssize_t got = 0;

    if (position < replacedFrom)
        got = readFile (buffer, std::min<size_t> (bytes, static_cast<size_t> (replacedFrom - position)), position);
    else if (position < replacementEnd)
    {
        got = static_cast<ssize_t> (std::min<size_t> (bytes, static_cast<size_t> (replacementEnd - position)));
        std::memcpy (buffer, replacement.data() + (position - replacedFrom), static_cast<size_t> (got));
    }
    else
        got = readFile (buffer, bytes, position - replacementEnd + replacedTo);

    if (got > 0)
        position += got;

    return got;
}

off_t InputBytes::seek (off_t offset, int whence)
{
    const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : length();

    if (base + offset < 0)
        return -1;

    position = base + offset;
    return position;
}

void InputBytes::replace (off_t from, off_t to, std::vector<unsigned char> bytes)
{
    replacedFrom = from;
    replacedTo = to;
    replacement = std::move (bytes);
}
