#pragma once

#include "LaneFrames.h"

// juce::dsp::IIR::Filter<float> of order two (transposed direct form II) as ProcessorDuplicator runs it,
// one filter per channel, with the channels in the lanes of one register: per lane the same multiplies
// and adds in the same order. It exists so a chain of them can run sample by sample, overlapping the
// filters' feedback loops, where JUCE runs each filter over the whole block before the next.
class LaneBiquad
{
public:
    void setCoefficients (const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
    {
        jassert (coefficients.getFilterOrder() == 2);
        const auto* c = coefficients.getRawCoefficients();
        b0 = lanes::Lanes::expand (c[0]);
        b1 = lanes::Lanes::expand (c[1]);
        b2 = lanes::Lanes::expand (c[2]);
        a1 = lanes::Lanes::expand (c[3]);
        a2 = lanes::Lanes::expand (c[4]);
    }

    void reset() noexcept { lv1 = lv2 = lanes::Lanes::expand (0.0f); }

    lanes::Lanes processSample (lanes::Lanes input) noexcept
    {
        const auto output = (input * b0) + lv1;
        lv1 = (input * b1) - (output * a1) + lv2;
        lv2 = (input * b2) - (output * a2);
        return output;
    }

    // What the filter does to its memories at the end of every block.
    void snapToZero() noexcept
    {
        lanes::snapToZero (lv1);
        lanes::snapToZero (lv2);
    }

private:
    lanes::Lanes b0, b1, b2, a1, a2;
    lanes::Lanes lv1 = lanes::Lanes::expand (0.0f), lv2 = lanes::Lanes::expand (0.0f);
};
