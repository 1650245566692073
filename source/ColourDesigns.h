#pragma once

#include <juce_dsp/juce_dsp.h>

// The filters of the colour chains "R", "S" and "O", designed with JUCE's formulas for one sample
// rate, in the order each chain runs them.
struct ColourDesigns
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    explicit ColourDesigns (double sampleRate);

    Coefficients rBell2k, rBell120, rBell15k, rHighPass35, rShelf10k;
    float sLowCutHz = 25.0f;
    Coefficients sShelf8k;
    float oLowCutHz = 30.0f;
    Coefficients oShelf8k;
};
