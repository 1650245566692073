#pragma once

#include "loudness/DoublePair.h"

#include <cstring>

#if CORVANE_SSE2_PAIRS
 // Whether this processor runs 256-bit AVX; asked once.
 inline bool hasAvx() noexcept
 {
     static const bool avx = __builtin_cpu_supports ("avx");
     return avx;
 }
#endif

// Two consecutive frames of DoublePair lanes in one 256-bit vector: [left, right] of a frame, then
// of the next, so that one AVX instruction does for two frames what DoublePair does for one. GCC's
// vector types, not intrinsics: in a function compiled for AVX each operation is one instruction,
// elsewhere two SSE2 ones, and either way one IEEE multiply or add per lane (never fused), so
// every lane has the bits DoublePair gives it.
struct FramePair
{
    typedef double Lanes __attribute__ ((vector_size (32)));
    typedef long long Bits __attribute__ ((vector_size (32)));

    Lanes value;

    static constexpr int frames = 2;

    // Lane 0 of a DoublePair that holds one value twice, in all four lanes.
    static FramePair broadcast (DoublePair both) noexcept
    {
        const auto value = both.lane0();
        return { Lanes { value, value, value, value } };
    }

    // frame[0] and frame[1].
    static FramePair load (const DoublePair* frame) noexcept
    {
        FramePair pair;
        std::memcpy (&pair.value, frame, sizeof (pair.value));
        return pair;
    }

    FramePair operator+ (FramePair other) const noexcept { return { value + other.value }; }
    FramePair operator* (FramePair other) const noexcept { return { value * other.value }; }

    FramePair magnitude() const noexcept
    {
        return { (Lanes) ((Bits) value & ~(Bits) Lanes { -0.0, -0.0, -0.0, -0.0 }) };
    }

    // As DoublePair::raisedTo, lane by lane: a NaN x leaves the peak as it is.
    FramePair raisedTo (FramePair x) const noexcept { return { x.value > value ? x.value : value }; }

    // The larger of the two frames' lanes.
    DoublePair perChannel() const noexcept
    {
        return DoublePair::of (value[0], value[1]).raisedTo (DoublePair::of (value[2], value[3]));
    }
};
