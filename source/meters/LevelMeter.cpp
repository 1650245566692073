#include "LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void LevelMeter::prepare (double sampleRate)
{
    segmentLength = std::max (1, static_cast<int> (std::lround (sampleRate * segmentSeconds)));
    holdSegments = static_cast<int> (std::lround (holdSeconds / segmentSeconds));
    releasePerSegment = static_cast<float> (std::pow (10.0, -releaseDecibelsPerSecond * segmentSeconds / 20.0));

    samplesInSegment = 0;
    segmentSquares = 0.0;
    segmentPeak = decayingPeak = held = 0.0f;
    windowSquares.fill (0.0);
    nextSegment = holdLeft = 0;

    peakReading = heldPeakReading = rmsReading = 0.0f;
}

void LevelMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (segmentLength == 0)
        return;

    for (int start = 0; start < numSamples;)
    {
        const auto length = std::min (numSamples - start, segmentLength - samplesInSegment);

        // Per channel and piece in float, which the compiler keeps in registers; the window in double.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = channels[channel] + start;
            float squares = 0.0f, largest = segmentPeak;

            for (int i = 0; i < length; ++i)
            {
                squares += samples[i] * samples[i];
                largest = std::max (largest, std::abs (samples[i]));
            }

            segmentSquares += squares / static_cast<float> (numChannels);
            segmentPeak = largest;
        }

        start += length;
        samplesInSegment += length;

        if (samplesInSegment == segmentLength)
            completeSegment();
    }
}

namespace
{
    // -100 dBFS, where a falling reading ends at rest.
    constexpr float restingLevel = 1.0e-5f;

    float atRestBelowFloor (float level) noexcept { return level < restingLevel ? 0.0f : level; }
}

void LevelMeter::completeSegment() noexcept
{
    windowSquares[static_cast<size_t> (nextSegment)] = segmentSquares;
    nextSegment = (nextSegment + 1) % segmentsPerWindow;

    decayingPeak = atRestBelowFloor (std::max (segmentPeak, decayingPeak * releasePerSegment));

    if (segmentPeak >= held)
    {
        held = segmentPeak;
        holdLeft = holdSegments;
    }
    else if (holdLeft > 0)
    {
        --holdLeft;
    }
    else
    {
        held = atRestBelowFloor (std::max (decayingPeak, held * releasePerSegment));
    }

    const auto windowSum = std::accumulate (windowSquares.begin(), windowSquares.end(), 0.0);
    const auto windowLength = static_cast<double> (segmentLength) * segmentsPerWindow;

    peakReading.store (decayingPeak, std::memory_order_relaxed);
    heldPeakReading.store (held, std::memory_order_relaxed);
    rmsReading.store (static_cast<float> (std::sqrt (windowSum / windowLength)), std::memory_order_relaxed);

    samplesInSegment = 0;
    segmentSquares = 0.0;
    segmentPeak = 0.0f;
}

float levelDifferenceDecibels (const LevelMeter& input, const LevelMeter& output) noexcept
{
    const auto in = input.rms(), out = output.rms();

    if (in < restingLevel || out < restingLevel)
        return 0.0f;

    return 20.0f * std::log10 (out / in);
}
