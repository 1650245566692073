#pragma once

#include <sys/types.h>

#include <cstddef>

// The bytes of an open file from an offset to its end, as the decoders see them: the ID3v2 tags
// in front are left out, so that every container may follow any number of them. Read with pread,
// so that the descriptor's own offset never matters. The file must stay open while this is used.
class InputBytes
{
public:
    InputBytes (int descriptor, off_t start);

    // As read(2): the bytes got, 0 at the end, -1 on an error.
    ssize_t read (void* buffer, size_t size);

    // As lseek(2) within the window: the new position, or -1 for one before its start.
    off_t seek (off_t offset, int whence);

    off_t tell() const { return position; }
    off_t length() const { return size; }

private:
    int descriptor;
    off_t start, size = 0, position = 0;
};
