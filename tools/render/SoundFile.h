#pragma once

#include <sndfile.h>

#include <memory>

// A libsndfile handle, closed with the object. Writers close it themselves to see the result.
struct SoundFileCloser
{
    void operator() (SNDFILE* sound) const { sf_close (sound); }
};

using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;
