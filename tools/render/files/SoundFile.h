#pragma once

#include <sndfile.h>

#include <memory>

// A libsndfile handle, closed with the object. Writers close it themselves to see the result.
struct SoundFileCloser
{
    void operator() (SNDFILE* sound) const { sf_close (sound); }
};

using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// Opens the file behind an open descriptor, which stays the caller's. libsndfile is handed a
// duplicate that it owns: when opening fails it closes the descriptor it was given even when told
// not to, and a second close by the caller could hit a file another render thread has just opened
// under the same number. nullptr on failure, as sf_open_fd.
SNDFILE* openSoundFile (int descriptor, int mode, SF_INFO* info);

// libmpg123, which libsndfile decodes MPEG audio with, prints notes and errors about damaged
// frames to C stdio's stderr, between the program's own lines and with reasons of its own. This
// points stdio's stderr at /dev/null for the rest of the process; std::cerr keeps the stream it was
// built on, so the program's own messages (and sanitizer reports, written to descriptor 2) still
// show. glibc lets stderr be assigned.
void silenceDecoderMessages();
