#pragma once

#include "decoders/InputBytes.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// Lossy audio decoded by the reference library of its format, the one the players and sox use,
// so that what renders is what a listener hears: its lengths (gapless trimming included), its
// handling of chained streams, odd granule positions and trailing tags. Every library is kept
// quiet: a reason reaches the user only through DecodeError.
class CompressedAudio
{
public:
    virtual ~CompressedAudio() = default;

    std::int64_t getSampleRate() const { return sampleRate; }
    int getNumChannels() const { return numChannels; }

    // What the stream's headers say, for showing progress only; 0 when unknown.
    std::int64_t getClaimedLength() const { return claimedLength; }

    // Writes up to maxFrames interleaved frames; fewer than asked is no end, 0 is. Throws
    // DecodeError for audio that cannot be decoded, or a stream whose rate or channels change.
    virtual int decode (float* interleaved, int maxFrames) = 0;

    // What decoding has left out so far, as a clause ("2 MPEG frames ... were left out"); empty for nothing.
    virtual std::string getLeftOut() const { return {}; }

protected:
    std::int64_t sampleRate = 0;
    int numChannels = 0;
    std::int64_t claimedLength = 0;
};

// Why a stream does not decode, as a clause ("its Opus data is damaged").
struct DecodeError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Each reads the bytes, which must outlive it. Throw DecodeError when the stream cannot be opened.
std::unique_ptr<CompressedAudio> openVorbis (InputBytes& bytes);
std::unique_ptr<CompressedAudio> openOpus (InputBytes& bytes);
std::unique_ptr<CompressedAudio> openMpeg (InputBytes& bytes);
