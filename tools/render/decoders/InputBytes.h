#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

// The bytes of an open file from an offset to its end, as the decoders see them: the ID3v2 tags
// in front are left out, so that every container may follow any number of them, and one range
// may be replaced by other bytes (see OggComments.h). Read with pread, so that the descriptor's
// own offset never matters. The file must stay open while this is used.
class InputBytes
{
public:
    InputBytes (int descriptor, off_t start);

    // As read(2): the bytes got, 0 at the end, -1 on an error.
    ssize_t read (void* buffer, size_t size);

    // As lseek(2): the new position, or -1 for one before the start.
    off_t seek (off_t offset, int whence);

    off_t tell() const { return position; }
    off_t length() const;

    // From now on the bytes from..to (as read before this call) read as the replacement.
    void replace (off_t from, off_t to, std::vector<unsigned char> replacement);

private:
    ssize_t readFile (void* buffer, size_t size, off_t offset);

    int descriptor;
    off_t start, size = 0, position = 0;
    off_t replacedFrom = 0, replacedTo = 0;
    std::vector<unsigned char> replacement;
};
