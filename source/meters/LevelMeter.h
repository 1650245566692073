#pragma once
// One signal's meter: its peak with a hold and its RMS over the last 300 ms, measured on the audio thread, read anywhere.

#include <array>
#include <atomic>

// The audio thread feeds whole blocks; the readings move once per 10 ms segment, when the segment
// is complete, so the cost per sample is one square and one comparison, and per block a few
// stores. Readings are linear gains (1 = full scale); one below -100 dBFS is 0. A reader on
// another thread sees each reading whole; the three are not updated as a group.
class LevelMeter
{
public:
    static constexpr double segmentSeconds = 0.01;
    static constexpr int segmentsPerWindow = 30;          // the RMS window: 300 ms
    static constexpr double holdSeconds = 2.0;            // the held peak waits this long...
    static constexpr double releaseDecibelsPerSecond = 20.0; // ...and falls, as the peak does, at this rate

    // Not while the audio thread feeds; clears the readings.
    void prepare (double sampleRate);

    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    float peak() const noexcept { return peakReading.load (std::memory_order_relaxed); }
    float heldPeak() const noexcept { return heldPeakReading.load (std::memory_order_relaxed); }
    float rms() const noexcept { return rmsReading.load (std::memory_order_relaxed); }

    int samplesPerSegment() const noexcept { return segmentLength; }

private:
    void completeSegment() noexcept;

    int segmentLength = 0;
    int holdSegments = 0;
    float releasePerSegment = 1.0f;

    // The segment being filled.
    int samplesInSegment = 0;
    double segmentSquares = 0.0;
    float segmentPeak = 0.0f;

    // The window: the sums of squares of the last complete segments, oldest overwritten.
    std::array<double, segmentsPerWindow> windowSquares {};
    double windowSum = 0.0;
    int nextSegment = 0;

    float decayingPeak = 0.0f, held = 0.0f;
    int holdLeft = 0;

    std::atomic<float> peakReading { 0.0f }, heldPeakReading { 0.0f }, rmsReading { 0.0f };
};

// What the saturator adds: the output's RMS over the input's, in decibels. 0 dB while either is
// below -100 dBFS, where the ratio says nothing.
float levelDifferenceDecibels (const LevelMeter& input, const LevelMeter& output) noexcept;
