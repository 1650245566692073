// Lanes: [L, R, 0, 0] (or a second filter's [-, -, L, R]); matches juce::dsp::IIR::Filter<float> of order two.
#pragma once

#include "lanes/LaneFrames.h"

#include <array>

// juce::dsp::IIR::Filter<float> of order two (transposed direct form II) as ProcessorDuplicator runs it,
// one filter per channel, with the channels in the lanes of one register: per lane the same multiplies
// and adds in the same order. It exists so a chain of them can run sample by sample, overlapping the
// filters' feedback loops, where JUCE runs each filter over the whole block before the next.
class LaneBiquad
{
public:
    // In every lane, or only in the second frame's lanes (2 and 3) of a register holding two filters.
    void setCoefficients (const juce::dsp::IIR::Coefficients<float>& coefficients, bool secondFrameOnly = false) noexcept
    {
        jassert (coefficients.getFilterOrder() == 2);
        const auto* c = coefficients.getRawCoefficients();
        const std::array<lanes::Lanes*, 5> targets { &b0, &b1, &b2, &a1, &a2 };

        for (size_t k = 0; k < 5; ++k)
            for (size_t lane = 0; lane < lanes::Lanes::size(); ++lane)
                if (! secondFrameOnly || lane == 2 || lane == 3)
                    targets[k]->set (lane, c[k]);
    }

    // Puts back the memories `before` had in the lanes outside the mask.
    void keepLanes (const LaneBiquad& before, lanes::Lanes::vMaskType changed) noexcept
    {
        lv1 = lanes::select (changed, lv1, before.lv1);
        lv2 = lanes::select (changed, lv2, before.lv2);
    }

    void reset() noexcept { lv1 = lv2 = lanes::Lanes::expand (0.0f); }

    // The sums in the order JUCE's build adds them, as its source has them.
    lanes::Lanes processSample (lanes::Lanes input) noexcept
    {
        const auto output = lanes::addKeepingFirstNaN (input * b0, lv1);
        lv1 = lanes::addKeepingFirstNaN ((input * b1) - (output * a1), lv2);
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
    lanes::Lanes b0 = lanes::Lanes::expand (0.0f), b1 = b0, b2 = b0, a1 = b0, a2 = b0;
    lanes::Lanes lv1 = lanes::Lanes::expand (0.0f), lv2 = lanes::Lanes::expand (0.0f);
};
