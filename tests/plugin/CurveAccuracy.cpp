/*
 * Measures how far the engine's curve strays from the baseline's at one input. curveErrorsAt
 * compares the two curves and their blends at a clamped sample, saturationErrorsAt the full path
 * from a wet sample. Their results start at zero error, and include folds them into a running
 * worst case.
 */
#include "CurveAccuracy.h"

#include "BaselineSaturator.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
    using Engine = CorvaneMastering<float>;

    const std::array<float, 5> textures { 0.0f, 0.3f, 0.5f, 0.77f, 1.0f };

    void keepWorse (CurveErrors::Worst& worst, std::int64_t ulp, float at)
    {
        // A tie keeps the earlier input, and a zero error leaves at as it was.
        if (ulp > worst.ulp)
            worst = { ulp, at };
    }
}

void CurveErrors::include (const CurveErrors& other)
{
    keepWorse (symmetric, other.symmetric.ulp, other.symmetric.at);
    keepWorse (asymmetric, other.asymmetric.ulp, other.asymmetric.at);
    keepWorse (blended, other.blended.ulp, other.blended.at);
}

std::int64_t ulpDistance (float a, float b)
{
    // Floats ordered as integers: negative ones mirrored below zero, so that +0 and -0 coincide.
    const auto ordered = [] (float x)
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        // The smallest negative float, 0x80000001, becomes -1, so it lies 2 steps from its
        // positive twin; 64 bits hold the widest distance.
        return bits < 0 ? -static_cast<std::int64_t> (bits & 0x7fffffff) : static_cast<std::int64_t> (bits);
    };

    return std::abs (ordered (a) - ordered (b));
}

CurveErrors curveErrorsAt (float y)
{
    const auto fast = Engine::curve (y);
    const auto exact = BaselineSaturator::curve (y);

    CurveErrors errors;
    errors.symmetric = { ulpDistance (fast.symmetric, exact.symmetric), y };
    errors.asymmetric = { ulpDistance (fast.asymmetric, exact.asymmetric), y };

    for (const auto t : textures)
        keepWorse (errors.blended, ulpDistance (fast.blend (t), BaselineSaturator::blend (exact, t)), y);

    return errors;
}

CurveErrors saturationErrorsAt (float w)
{
    CurveErrors errors;

    for (const auto t : textures)
        keepWorse (errors.blended, ulpDistance (Engine::saturate (w, t), BaselineSaturator::saturate (w, t)), w);

    return errors;
}
