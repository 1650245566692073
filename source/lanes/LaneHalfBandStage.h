// Lanes: [L direct, R direct, L delayed, R delayed]; matches one stage of juce::dsp::Oversampling's polyphase IIR.
#pragma once

#include "lanes/LaneFrames.h"

#include <array>

// The allpass coefficients Oversampling2TimesPolyphaseIIR takes from JUCE's half-band design, in its
// order: the direct path's sections, then the delayed path's after its pure delay.
juce::Array<float> halfBandAllpassCoefficients (float transitionWidth, float stopbandDecibels);

// One direction of a stage: JUCE splits its list of coefficients into a direct path and a delayed
// path, the direct one taking the extra section of an odd count. Here section n of the direct path
// (lanes 0-1) and of the delayed path (lanes 2-3) share a register; an extra direct section runs on
// its own. The counts are template arguments so the memories can stay in registers.
template <size_t numPairs, bool extraDirect>
class LaneAllpassPaths
{
public:
    explicit LaneAllpassPaths (const juce::Array<float>& coefficients) noexcept
    {
        jassert (coefficients.size() == (int) (2 * numPairs + (extraDirect ? 1 : 0)));
        const auto directStages = numPairs + (extraDirect ? 1 : 0);

        for (size_t n = 0; n < numPairs; ++n)
        {
            alphas[n] = lanes::Lanes::expand (coefficients[(int) n]);

            for (size_t lane = 0; lane < lanes::Lanes::size(); ++lane)
                if ((lane & 2) != 0)
                    alphas[n].set (lane, coefficients[(int) (directStages + n)]);
        }

        extraAlpha = lanes::Lanes::expand (extraDirect ? coefficients[(int) numPairs] : 0.0f);
        reset();
    }

    void reset() noexcept
    {
        states.fill (lanes::Lanes::expand (0.0f));
        extraState = lanes::Lanes::expand (0.0f);
    }

    void snapToZero() noexcept
    {
        for (auto& state : states)
            lanes::snapToZero (state);

        lanes::snapToZero (extraState);
    }

    lanes::Lanes run (lanes::Lanes input) noexcept
    {
        for (size_t n = 0; n < numPairs; ++n)
            input = section (alphas[n], states[n], input);

        if constexpr (extraDirect)
            return lanes::firstOfSecondOf (section (extraAlpha, extraState, input), input);
        else
            return input;
    }

private:
    // JUCE's build, like its source, adds the product first.
    static lanes::Lanes section (lanes::Lanes alpha, lanes::Lanes& state, lanes::Lanes input) noexcept
    {
        const auto output = lanes::addKeepingFirstNaN (alpha * input, state);
        state = input - alpha * output;
        return output;
    }

    std::array<lanes::Lanes, numPairs> alphas, states;
    lanes::Lanes extraAlpha, extraState;
};

// One 2x stage of juce::dsp::Oversampling's half-band polyphase IIR filter (its private
// Oversampling2TimesPolyphaseIIR): a direct and a delayed path of first-order allpass sections, for
// up- and for down-sampling. JUCE runs the two paths, and the two channels, one after the other; here
// they share one register, [L direct, R direct, L delayed, R delayed], so one instruction does the
// work of four. Per lane the arithmetic, and its order, are JUCE's.
template <typename UpPaths, typename DownPaths>
class LaneHalfBandStage
{
public:
    // The designs Oversampling makes for a stage: transition width and stop-band level each way.
    LaneHalfBandStage (float transitionWidthUp, float stopbandDecibelsUp, float transitionWidthDown, float stopbandDecibelsDown)
        : upPaths (halfBandAllpassCoefficients (transitionWidthUp, stopbandDecibelsUp)),
          downPaths (halfBandAllpassCoefficients (transitionWidthDown, stopbandDecibelsDown))
    {
    }

    void reset() noexcept
    {
        upPaths.reset();
        downPaths.reset();
        delayedOutput = lanes::Lanes::expand (0.0f);
    }

    // A frame, given twice ([L, R, L, R]), to the pair of frames it becomes.
    lanes::Lanes up (lanes::Lanes frameTwice) noexcept { return upPaths.run (frameTwice); }

    // A pair of frames to the frame (lanes 0 and 1) they become.
    lanes::Lanes down (lanes::Lanes pair) noexcept
    {
        // JUCE writes (delay + directOut), and its build adds directOut first.
        const auto paths = downPaths.run (pair);
        const auto output = lanes::addKeepingFirstNaN (paths, delayedOutput) * lanes::Lanes::expand (0.5f);
        delayedOutput = lanes::secondFrameTwice (paths);
        return output;
    }

    // JUCE snaps each direction's allpass memories at the end of that direction's block.
    void snapUpToZero() noexcept { upPaths.snapToZero(); }
    void snapDownToZero() noexcept { downPaths.snapToZero(); }

private:
    UpPaths upPaths;
    DownPaths downPaths;
    lanes::Lanes delayedOutput = lanes::Lanes::expand (0.0f);
};
