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
    windowSum = 0.0;
    nextSegment = holdLeft = 0;

    peakReading = heldPeakReading = rmsReading = 0.0f;
}

namespace
{
    // The sum of the squares and the largest square of a piece of one channel.
    struct Sums
    {
        float squares = 0.0f, largestSquare = 0.0f;
    };

    float larger (float a, float b) noexcept { return a > b ? a : b; }

    // The piece in four quarters side by side, in vector registers (the pragma lets the compiler
    // split the reductions into lanes, which it may not do for a float sum on its own): four sums
    // that do not wait on each other's last addition, and the peak from the same squares.
    [[gnu::always_inline]] inline Sums sumsOfPiece (const float* samples, int length) noexcept
    {
        const auto quarter = length / 4;
        const auto* q0 = samples;
        const auto* q1 = q0 + quarter;
        const auto* q2 = q1 + quarter;
        const auto* q3 = q2 + quarter;
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, m0 = 0.0f, m1 = 0.0f, m2 = 0.0f, m3 = 0.0f;

        #pragma omp simd reduction(+ : s0, s1, s2, s3) reduction(max : m0, m1, m2, m3)
        for (int i = 0; i < quarter; ++i)
        {
            const auto a = q0[i] * q0[i], b = q1[i] * q1[i], c = q2[i] * q2[i], d = q3[i] * q3[i];
            s0 += a;
            s1 += b;
            s2 += c;
            s3 += d;
            m0 = larger (m0, a);
            m1 = larger (m1, b);
            m2 = larger (m2, c);
            m3 = larger (m3, d);
        }

        Sums sums { (s0 + s1) + (s2 + s3), larger (larger (m0, m1), larger (m2, m3)) };

        for (int i = 4 * quarter; i < length; ++i)
        {
            const auto square = samples[i] * samples[i];
            sums.squares += square;
            sums.largestSquare = larger (sums.largestSquare, square);
        }

        return sums;
    }

    // The same sums in AVX's wider registers, where the processor has them: half the instructions.
    // Readings may then differ from another machine's in their last bits; the audio never does.
   #if (defined (__GNUC__) || defined (__clang__)) && defined (__x86_64__)
    [[gnu::target ("avx")]] Sums sumsWithAvx (const float* samples, int length) noexcept { return sumsOfPiece (samples, length); }
    Sums sumsWithSse (const float* samples, int length) noexcept { return sumsOfPiece (samples, length); }

    const auto sumsOf = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") ? sumsWithAvx : sumsWithSse;
    }();
   #else
    Sums sumsOf (const float* samples, int length) noexcept { return sumsOfPiece (samples, length); }
   #endif
}

void LevelMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (segmentLength == 0)
        return;

    for (int start = 0; start < numSamples;)
    {
        const auto length = std::min (numSamples - start, segmentLength - samplesInSegment);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto sums = sumsOf (channels[channel] + start, length);
            segmentSquares += static_cast<double> (sums.squares) / numChannels;
            segmentPeak = std::max (segmentPeak, std::sqrt (sums.largestSquare));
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
    auto& oldest = windowSquares[static_cast<size_t> (nextSegment)];
    windowSum += segmentSquares - oldest;
    oldest = segmentSquares;
    nextSegment = (nextSegment + 1) % segmentsPerWindow;

    // Summed afresh once a window, so that rounding cannot build up over a long session.
    if (nextSegment == 0)
        windowSum = std::accumulate (windowSquares.begin(), windowSquares.end(), 0.0);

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

    const auto windowLength = static_cast<double> (segmentLength) * segmentsPerWindow;

    peakReading.store (decayingPeak, std::memory_order_relaxed);
    heldPeakReading.store (held, std::memory_order_relaxed);
    rmsReading.store (atRestBelowFloor (static_cast<float> (std::sqrt (std::max (0.0, windowSum) / windowLength))), std::memory_order_relaxed);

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
