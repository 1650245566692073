#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>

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

// EBU R128 figures with libebur128's arithmetic (its exact mode), on kernels that do both channels
// at once: every figure has the bits the library gives. With EBU R128's rules for mono and stereo:
// - stereo: left and right weighted 1.0 each;
// - mono: counted as dual mono, as if the one channel played on both loudspeakers, so a mono
//   file reads what the same signal in both channels of a stereo file reads.
// Memory: 3 s of weighted audio and a double per 100 ms gating block (about 0.3 MB per hour).
class LoudnessMeter
{
public:
    // One or two channels. Throws std::invalid_argument for other channel counts. Outside 8 to
    // 768 kHz (where the K-weighting filter no longer holds, or the 3 s window grows huge) every
    // figure but the sample peak is unmeasurable.
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    // The buffer has the meter's channels. Throws std::bad_alloc when out of memory.
    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    LoudnessFigures figures() const;

    static constexpr double lowestSampleRate = 8000.0, highestSampleRate = 768000.0;

private:
    void measure (int numFrames);

    struct Kernels;
    std::unique_ptr<Kernels> kernels;
    int numChannels;
    double sampleRate;
    juce::int64 framesAdded = 0;
    float samplePeak = 0.0f;
};

// How the meter weights the channels, as --report names it: "dual mono" (one channel counted as
// both loudspeakers, 3.01 LU over a meter that counts it once) or "stereo".
inline const char* channelWeighting (int numChannels) { return numChannels == 1 ? "dual mono" : "stereo"; }

// The figures of a whole buffer.
LoudnessFigures measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate);
