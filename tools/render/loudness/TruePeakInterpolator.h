#pragma once

#include "loudness/FramePair.h"

#include <juce_core/juce_core.h>

#include <vector>

// libebur128's true-peak oversampler: a 49-tap Hann-windowed sinc, 4x below 96 kHz and 2x below
// 192 kHz (none above), as a polyphase FIR summed in double. Lanes: [left, right], one phase at a
// time. Matches the library's interp_process and ebur128_check_true_peak: each phase's taps are
// summed newest sample first, as the library sums them, so every interpolated value has its bits.
// Phase 0 is left out: its one tap of 1.0 gives back a sample, which the sample peak already holds.
class TruePeakInterpolator
{
public:
    explicit TruePeakInterpolator (unsigned long sampleRate);

    bool isActive() const noexcept { return taps > 0; }

    // How many earlier frames peakAt reads before the one it is given.
    int historyLength() const noexcept { return taps > 0 ? taps - 1 : 0; }

    // The running peak raised to every interpolated value between frame[-1] and frame[0] (with
    // FramePair lanes, also between frame[0] and frame[1]); frame points into frames that reach
    // historyLength() back. Always inlined, so that in a function compiled for AVX it is too.
    template <typename Lanes>
    forcedinline Lanes peakAt (const DoublePair* frame, Lanes peak) const noexcept
    {
        // The two tap counts the library's filter has, each unrolled by the compiler.
        return taps == 12 ? peakWith<12> (frame, peak) : peakWith<24> (frame, peak);
    }

    // The library rounds each interpolated value to float before comparing; rounding keeps order,
    // so rounding the largest once gives the same peak.
    static double asLibraryRounds (double peak) noexcept { return static_cast<double> (static_cast<float> (peak)); }

private:
    template <int phaseTaps, typename Lanes>
    forcedinline Lanes peakWith (const DoublePair* frame, Lanes peak) const noexcept
    {
        for (size_t phase = 0; phase < coefficients.size(); phase += phaseTaps)
        {
            const auto* c = coefficients.data() + phase;
            // The library starts from 0.0 and adds the first product: the same value but for the
            // sign of a zero, which the magnitude drops.
            auto sum = Lanes::load (frame) * Lanes::broadcast (c[0]);

            for (int t = 1; t < phaseTaps; ++t)
                sum = sum + Lanes::load (frame - t) * Lanes::broadcast (c[t]);

            peak = peak.raisedTo (sum.magnitude());
        }

        return peak;
    }

    int taps = 0;                         // per phase
    std::vector<DoublePair> coefficients; // phases 1 to factor - 1, taps each, newest sample's first
};
