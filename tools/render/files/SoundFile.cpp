/*
 * Opens a sound file on a duplicate descriptor, which shares its file position with the original.
 */
#include "files/SoundFile.h"

#include <fcntl.h>

SNDFILE* openSoundFile (int descriptor, int mode, SF_INFO* info)
{
    const auto duplicate = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0);
    return duplicate >= 0 ? sf_open_fd (duplicate, mode, info, SF_TRUE) : nullptr;
}
