#pragma once

#include <sndfile.h>

#include <memory>

// A libsndfile handle, closed with the object. Writers close it themselves to see the result.
struct SoundFileCloser
{
    void operator() (SNDFILE* sound) const { sf_close (sound); }
};

using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// Opens the file behind an open descriptor (an output), which stays the caller's. libsndfile is
// handed a duplicate that it owns: when opening fails it closes the descriptor it was given even
// when told not to, and a second close by the caller could hit a file another render thread has
// just opened under the same number. nullptr on failure, as sf_open_fd.
SNDFILE* openSoundFile (int descriptor, int mode, SF_INFO* info);
