#pragma once

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define CORVANE_SSE2_PAIRS 1
#else
 #define CORVANE_SSE2_PAIRS 0
#endif

// Two doubles side by side, one per channel (left in lane 0, right in lane 1; mono leaves lane 1
// zero), so that one instruction does for both channels what libebur128 does for each in turn.
// Every operation is one IEEE operation per lane, as the library's C does it: the same bits.
struct DoublePair
{
    static constexpr int frames = 1;

   #if CORVANE_SSE2_PAIRS
    __m128d value;

    static DoublePair of (double lane0, double lane1) noexcept { return { _mm_set_pd (lane1, lane0) }; }
    static DoublePair expand (double both) noexcept            { return { _mm_set1_pd (both) }; }
    static DoublePair load (const DoublePair* frame) noexcept  { return *frame; }
    static DoublePair broadcast (DoublePair both) noexcept     { return both; }

    DoublePair operator+ (DoublePair other) const noexcept { return { _mm_add_pd (value, other.value) }; }
    DoublePair operator- (DoublePair other) const noexcept { return { _mm_sub_pd (value, other.value) }; }
    DoublePair operator* (DoublePair other) const noexcept { return { _mm_mul_pd (value, other.value) }; }

    DoublePair magnitude() const noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), value) }; }

    // The library's `if (x > peak) peak = x`: a NaN x leaves the peak as it is.
    DoublePair raisedTo (DoublePair x) const noexcept { return { _mm_max_pd (x.value, value) }; }

    // As FramePair::perChannel: the lanes as they are.
    DoublePair perChannel() const noexcept { return *this; }

    double lane0() const noexcept { return _mm_cvtsd_f64 (value); }
    double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (value, value)); }
   #else
    double lanes[2];

    static DoublePair of (double lane0, double lane1) noexcept { return { { lane0, lane1 } }; }
    static DoublePair expand (double both) noexcept            { return { { both, both } }; }
    static DoublePair load (const DoublePair* frame) noexcept  { return *frame; }
    static DoublePair broadcast (DoublePair both) noexcept     { return both; }

    DoublePair operator+ (DoublePair o) const noexcept { return { { lanes[0] + o.lanes[0], lanes[1] + o.lanes[1] } }; }
    DoublePair operator- (DoublePair o) const noexcept { return { { lanes[0] - o.lanes[0], lanes[1] - o.lanes[1] } }; }
    DoublePair operator* (DoublePair o) const noexcept { return { { lanes[0] * o.lanes[0], lanes[1] * o.lanes[1] } }; }

    DoublePair magnitude() const noexcept { return { { std::abs (lanes[0]), std::abs (lanes[1]) } }; }

    DoublePair raisedTo (DoublePair x) const noexcept
    {
        return { { x.lanes[0] > lanes[0] ? x.lanes[0] : lanes[0], x.lanes[1] > lanes[1] ? x.lanes[1] : lanes[1] } };
    }

    // As FramePair::perChannel: the lanes as they are.
    DoublePair perChannel() const noexcept { return *this; }

    double lane0() const noexcept { return lanes[0]; }
    double lane1() const noexcept { return lanes[1]; }
   #endif
};
