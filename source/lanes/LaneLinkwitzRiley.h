// Lanes: [L, R, 0, 0]; matches juce::dsp::LinkwitzRileyFilter<float> as a high-pass.
#pragma once

#include "lanes/LaneFrames.h"

#include <cmath>

// juce::dsp::LinkwitzRileyFilter<float> set to high-pass, with the channels in the lanes of one
// register: per lane the same arithmetic in the same order, so that it can run sample by sample in a
// chain with other filters.
class LaneLinkwitzRileyHighPass
{
public:
    // The coefficients as LinkwitzRileyFilter::update() computes them (they are private there).
    void setCutoffFrequency (float cutoffFrequency, double sampleRate) noexcept
    {
        const auto gain = (float) std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate);
        const auto r2 = (float) std::sqrt (2.0);
        g = lanes::Lanes::expand (gain);
        R2 = lanes::Lanes::expand (r2);
        h = lanes::Lanes::expand ((float) (1.0 / (1.0 + r2 * gain + gain * gain)));
    }

    void reset() noexcept { s1 = s2 = s3 = s4 = lanes::Lanes::expand (0.0f); }

    // JUCE writes every sum product first; its build adds the memory first in yB, yL, yB2 and yL2,
    // which decides the NaN that comes out when both are NaN, so these follow the build.
    lanes::Lanes processSample (lanes::Lanes input) noexcept
    {
        using lanes::addKeepingFirstNaN;
        const auto yH = (input - (R2 + g) * s1 - s2) * h;

        const auto yB = addKeepingFirstNaN (s1, g * yH);
        s1 = addKeepingFirstNaN (g * yH, yB);

        const auto yL = addKeepingFirstNaN (s2, g * yB);
        s2 = addKeepingFirstNaN (g * yB, yL);

        const auto yH2 = (yH - (R2 + g) * s3 - s4) * h;

        const auto yB2 = addKeepingFirstNaN (s3, g * yH2);
        s3 = addKeepingFirstNaN (g * yH2, yB2);

        const auto yL2 = addKeepingFirstNaN (s4, g * yB2);
        s4 = addKeepingFirstNaN (g * yB2, yL2);

        return yH2;
    }

    void snapToZero() noexcept
    {
        for (auto* state : { &s1, &s2, &s3, &s4 })
            lanes::snapToZero (*state);
    }

private:
    lanes::Lanes g, R2, h;
    lanes::Lanes s1 = lanes::Lanes::expand (0.0f), s2 = s1, s3 = s1, s4 = s1;
};
