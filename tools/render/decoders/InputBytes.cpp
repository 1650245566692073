#include "decoders/InputBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

InputBytes::InputBytes (int fileDescriptor, off_t startOffset)
    : descriptor (fileDescriptor), start (startOffset)
{
    struct stat status {};

    if (::fstat (descriptor, &status) == 0 && status.st_size > start)
        size = status.st_size - start;
}

ssize_t InputBytes::read (void* buffer, size_t bytes)
{
    const auto got = ::pread (descriptor, buffer, bytes, start + position);

    if (got > 0)
        position += got;

    return got;
}

off_t InputBytes::seek (off_t offset, int whence)
{
    const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : size;

    if (base + offset < 0)
        return -1;

    position = base + offset;
    return position;
}
