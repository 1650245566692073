#pragma once

#include "decoders/CompressedAudio.h"
#include "files/RegularFiles.h"
#include "files/SampleFormat.h"
#include "files/InputContainer.h"
#include "files/SoundFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// An audio file decoded by libsndfile (PCM containers and FLAC) or by the reference decoder of its
// lossy codec (Vorbis, Opus, MPEG layers II and III). Nothing its header says about the length is
// trusted: the file is as long as what decodes, so read() until it returns fewer frames than asked.
class AudioInput
{
public:
    // Throws RenderFailure, naming the file and the reason, for anything its decoder cannot open,
    // more than two channels, a sample rate outside 8 to 768 kHz, or a sample format without a
    // defined bit depth.
    explicit AudioInput (const juce::File& file);

    double getSampleRate() const { return static_cast<double> (sampleRate); }
    int getNumChannels() const { return numChannels; }

    // As stored; decoders of lossy formats give 32-bit float.
    SampleFormat getSampleFormat() const { return sampleFormat; }

    // The header's claim, for showing progress only.
    juce::int64 getClaimedLength() const { return claimedLength; }

    // Gives the next numFrames frames in the buffer from its first sample, integers scaled as
    // JUCE's readers scale them (n / 2^31 of their left-justified value); fewer only at the end.
    // Throws RenderFailure on a decoding error, a NaN, infinite or absurdly large float sample
    // (naming where it is), or a file that decodes to no frames at all.
    int read (juce::AudioBuffer<float>& buffer, int numFrames);

    // What the decoder has left out so far, as a clause; empty for nothing.
    juce::String getLeftOut() const { return compressed != nullptr ? juce::String (compressed->getLeftOut()) : juce::String(); }

    // The decoder is always asked for this many frames at a time, whatever the render's block
    // size: where a damaged file ends, or fails, can depend on the size of the requests.
    static constexpr int framesPerDecode = 4096;

private:
    void openSoundFile();
    void openCompressed (InputContainer container);
    sf_count_t decodeSome();
    int decodeNext();
    void refuseUnrecordable (size_t numValues) const;
    double storedValue (juce::int64 frame, int channel, float decoded) const; // channel from 1

    juce::File file;
    FileDescriptor descriptor;
    std::unique_ptr<InputBytes> bytes; // where the decoder reads, past the ID3v2 tags; never moves
    SF_INFO info {};
    SoundFile sound; // PCM and FLAC, or
    std::unique_ptr<CompressedAudio> compressed;
    juce::int64 sampleRate = 0;
    int numChannels = 0;
    juce::int64 claimedLength = 0;
    SampleFormat sampleFormat;
    bool decodesIntegers = true;
    // The last answer from the decoder, interleaved: integers or floats, as the format decodes.
    std::vector<int> integers;
    std::vector<float> decoded;
    int decodedFrames = 0, nextFrame = 0;
    bool ended = false;
    juce::int64 framesDecoded = 0, framesRead = 0;
};
