#pragma once

#include "loudness/DoublePair.h"

// BS.1770's K-weighting (high shelf, then high-pass) as libebur128 runs it: one direct-form II
// filter of order 4, in double, the input converted from float. Lanes: [left, right]. Matches the
// filter loop of the library's ebur128_filter_float, operation for operation, so the weighted
// samples are the library's to the bit; the library runs it with flush-to-zero on, and so must
// the caller.
class KWeightingFilter
{
public:
    explicit KWeightingFilter (unsigned long sampleRate);

    DoublePair process (DoublePair x) noexcept
    {
        const auto v0 = x - a[1] * v[1] - a[2] * v[2] - a[3] * v[3] - a[4] * v[4];
        const auto y = b[0] * v0 + b[1] * v[1] + b[2] * v[2] + b[3] * v[3] + b[4] * v[4];
        v[4] = v[3];
        v[3] = v[2];
        v[2] = v[1];
        v[1] = v0;
        return y;
    }

private:
    DoublePair b[5], a[5];
    DoublePair v[5] {}; // v[0] unused: the library's state array, indexed as it is
};
