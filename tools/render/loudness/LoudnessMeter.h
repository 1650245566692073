#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

// What a mastering engineer reads off a loudness meter (EBU R128). A figure that cannot be
// measured is NaN, never a number that looks like one.
struct LoudnessFigures
{
    double integratedLufs;  // NaN for silence or anything shorter than one 400 ms gating block
    double rangeLu;         // NaN where integratedLufs is, or before the first 3 s short-term window
    double truePeakDbtp;    // the library's oversampled peak (4x below 96 kHz); -inf for digital silence
    double samplePeakDbfs;  // -inf for digital silence

    bool isMeasurable() const { return std::isfinite (integratedLufs); }
};

// libebur128 fed block by block, with EBU R128's rules for mono and stereo:
// - stereo: left and right weighted 1.0 each (the library's default);
// - mono: counted as dual mono, as if the one channel played on both loudspeakers, so a mono
//   file reads what the same signal in both channels of a stereo file reads. The library alone
//   would count a mono channel once, 3 LU lower, which is not how a mono master is heard.
// The library keeps every 100 ms gating block for exact integrated and range figures (its
// histogram mode would round them to 0.1 LU): about a megabyte per hour of audio.
class LoudnessMeter
{
public:
    // One or two channels. Throws std::invalid_argument for other channel counts and
    // std::bad_alloc if the library cannot start. Outside 8 to 768 kHz (where the K-weighting
    // filter no longer holds, or the library's windows grow huge) every figure but the sample
    // peak is unmeasurable.
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    // The buffer has the meter's channels. Throws std::bad_alloc if the library runs out of memory.
    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    LoudnessFigures figures() const;

    static constexpr double lowestSampleRate = 8000.0, highestSampleRate = 768000.0;

private:
    struct Library;
    std::unique_ptr<Library> library;
    int numChannels;
    double sampleRate;
    juce::int64 framesAdded = 0;
    float samplePeak = 0.0f;
    std::vector<float> interleaved;
};

// The figures of a whole buffer.
LoudnessFigures measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate);
