// The engine's curve against the formula with pow and sin: both curves within 1 ULP and their
// texture blend within 2 ULP, over a dense sweep of [-1, 1] and the places where errors hide.

#include "CurveAccuracy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    float fromBits (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    std::uint32_t toBits (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    // Every step-th float from 0 to 1 and its negation, then both ends.
    CurveErrors sweepOfUnitRange (std::uint32_t step)
    {
        CurveErrors worst;
        const auto one = toBits (1.0f);

        for (std::uint32_t bits = 0; bits < one; bits += step)
        {
            worst.include (curveErrorsAt (fromBits (bits)));
            worst.include (curveErrorsAt (-fromBits (bits)));
        }

        worst.include (curveErrorsAt (1.0f));
        worst.include (curveErrorsAt (-1.0f));
        return worst;
    }

    // count consecutive floats from start upwards, and their negations.
    template <typename Check>
    CurveErrors consecutiveFloats (float start, int count, Check&& check)
    {
        CurveErrors worst;
        auto value = start;

        for (int i = 0; i < count; ++i, value = std::nextafter (value, std::numeric_limits<float>::infinity()))
        {
            worst.include (check (value));
            worst.include (check (-value));
        }

        return worst;
    }

    void expectWithinBounds (const CurveErrors& errors)
    {
        EXPECT_LE (errors.symmetric.ulp, 1) << "symmetric curve at y = " << errors.symmetric.at;
        EXPECT_LE (errors.asymmetric.ulp, 1) << "asymmetric curve at y = " << errors.asymmetric.at;
        EXPECT_LE (errors.blended.ulp, 2) << "blend at y (or w) = " << errors.blended.at;
    }
}

TEST (SaturationCurve, StaysWithinOneUlpOverADenseSweepOfTheUnitRange)
{
    // About 10^7 points: a stride of 213 representable floats across [0, 1], both signs.
    expectWithinBounds (sweepOfUnitRange (213));
}

TEST (SaturationCurve, StaysWithinOneUlpNearZeroAndAtTheEnds)
{
    const auto denormalMin = std::numeric_limits<float>::denorm_min();

    for (const auto start : { denormalMin, std::numeric_limits<float>::min(), 1.0e-30f, 1.0e-10f, 1.0e-4f, 0.05f, 0.9287f })
        expectWithinBounds (consecutiveFloats (start, 20000, curveErrorsAt));

    // The last floats below 1, where the symmetric curve comes back down to 1.
    expectWithinBounds (consecutiveFloats (1.0f - 20000 * std::numeric_limits<float>::epsilon() / 2, 20000, curveErrorsAt));
    expectWithinBounds (curveErrorsAt (0.0f));
}

TEST (SaturationCurve, ClampsLikeTheFormulaAroundAndBeyondFullScale)
{
    // The clamp begins at w = 1 / D(-4), about 1.5849.
    expectWithinBounds (consecutiveFloats (1.5848f, 20000, saturationErrorsAt));

    for (const auto w : { 0.0f, 0.5f, 1.0f, 2.0f, 100.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity() })
    {
        expectWithinBounds (saturationErrorsAt (w));
        expectWithinBounds (saturationErrorsAt (-w));
    }
}
