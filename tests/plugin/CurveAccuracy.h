#pragma once

#include <cstdint>

// How far the engine's saturation curve lies from the formula evaluated with pow and sin, in ULP
// (steps between adjacent floats).
struct CurveErrors
{
    struct Worst
    {
        std::int64_t ulp = 0;
        float at = 0.0f;
    };

    Worst symmetric, asymmetric, blended;

    void include (const CurveErrors& other);
};

// The errors of both curves at a clamped sample y in [-1, 1], and of their blend over a spread of textures.
CurveErrors curveErrorsAt (float y);

// The error of the whole curve, pre-gain and clamp included, at a wet sample w (under blended).
CurveErrors saturationErrorsAt (float w);

std::int64_t ulpDistance (float a, float b);
