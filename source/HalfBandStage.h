#pragma once

#include "LaneFrames.h"

#include <array>

// One 2x stage of juce::dsp::Oversampling's half-band polyphase IIR filter (its private
// Oversampling2TimesPolyphaseIIR): a direct and a delayed path of first-order allpass sections, for
// up- and for down-sampling. JUCE runs the two paths, and the two channels, one after the other; here
// they share one register, [L direct, R direct, L delayed, R delayed], so one instruction does the
// work of four. Per lane the arithmetic, and its order, are JUCE's.
class HalfBandStage
{
public:
    // The designs Oversampling makes for a stage: transition width and stop-band level each way.
    HalfBandStage (float transitionWidthUp, float stopbandDecibelsUp, float transitionWidthDown, float stopbandDecibelsDown);

    void reset() noexcept;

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
    // One direction's sections, the direct and delayed paths paired section by section. JUCE splits
    // its list of coefficients so that the direct path gets the extra section of an odd count.
    class PathPair
    {
    public:
        explicit PathPair (const juce::Array<float>& coefficients);

        void reset() noexcept;
        void snapToZero() noexcept;

        lanes::Lanes run (lanes::Lanes input) noexcept
        {
            for (size_t n = 0; n < numPairs; ++n)
                input = section (alphas[n], states[n], input);

            return hasExtraDirect ? lanes::firstOfSecondOf (section (extraAlpha, extraState, input), input) : input;
        }

    private:
        static lanes::Lanes section (lanes::Lanes alpha, lanes::Lanes& state, lanes::Lanes input) noexcept
        {
            const auto output = alpha * input + state;
            state = input - alpha * output;
            return output;
        }

        static constexpr size_t capacity = 6;
        std::array<lanes::Lanes, capacity> alphas, states;
        size_t numPairs = 0;
        bool hasExtraDirect = false;
        lanes::Lanes extraAlpha, extraState;
    };

    PathPair upPaths, downPaths;
    lanes::Lanes delayedOutput;
};
