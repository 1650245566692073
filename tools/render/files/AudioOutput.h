#pragma once

#include "files/OutputFormat.h"
#include "files/SoundFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The sample as a file of this format holds it, read back as a float: rounded to the nearest step
// for integers, as write() rounds it.
float storedSample (float sample, SampleFormat sampleFormat);

// Turns numSamples frames from startSample into what a file of this format holds, as storedSample
// does, so that what measures them measures the file. Returns their largest magnitude before:
// over 1, an integer format clipped them.
float storeInPlace (juce::AudioBuffer<float>& audio, int startSample, int numSamples, SampleFormat sampleFormat);

// Audio written by libsndfile into an open file. Integer formats get samples rounded to the
// nearest step here, and libsndfile only the integers, so its own scaling cannot change them.
class AudioOutput
{
public:
    // Throws RenderFailure if libsndfile cannot write these samples at this rate.
    AudioOutput (int fileDescriptor, const OutputFormat& format, double sampleRate, int numChannels, SampleFormat sampleFormat);

    // Throws RenderFailure when the samples cannot be written (a full disk, say).
    void write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Completes the file (its header, the last compressed block); throws RenderFailure if that fails.
    void finish();

private:
    SoundFile sound;
    int descriptor;
    bool isAiff;
    SampleFormat sampleFormat;
    int numChannels;
    juce::int64 framesWritten = 0;
    std::vector<int> integers;
    std::vector<float> floats;
};
