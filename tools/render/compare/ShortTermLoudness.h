#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

// EBU R128 short-term loudness (the last 3 s) every tenth of a second, by libebur128, with the
// renderer's rule that mono counts as dual mono. LoudnessMeter gives whole-file figures only.
class ShortTermLoudness
{
public:
    // One or two channels at 8 to 768 kHz; throws std::bad_alloc if the library cannot start.
    ShortTermLoudness (int numChannels, double sampleRate);
    ~ShortTermLoudness();

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    // Seconds from the start against LUFS, from the first full window on; -inf for silence.
    const std::vector<juce::Point<double>>& readings() const { return points; }

    static constexpr double windowSeconds = 3.0, intervalSeconds = 0.1;

private:
    struct Library;
    std::unique_ptr<Library> library;
    int numChannels;
    double sampleRate;
    juce::int64 framesAdded = 0, nextReading;
    std::vector<float> interleaved;
    std::vector<juce::Point<double>> points;
};
