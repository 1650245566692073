/*
 * Designs the allpass coefficients of a 2x stage and manages the filter memories that its
 * per-sample code changes. The upward and downward filters are designed separately, and each list
 * is packed so that one register advances both paths and both channels. Designing allocates
 * arrays, so a stage is built ahead of audio processing, while resetting and snapping touch only
 * members that already exist.
 */
#include "HalfBandStage.h"

namespace
{
    // The allpass coefficients in the order Oversampling2TimesPolyphaseIIR lists them: the direct
    // path's sections, then the delayed path's after its pure delay.
    juce::Array<float> designCoefficients (float transitionWidth, float stopbandDecibels)
    {
        const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);
        juce::Array<float> coefficients;

        for (auto i = 0; i < structure.directPath.size(); ++i)
            coefficients.add (structure.directPath.getObjectPointer (i)->coefficients[0]);

        // Entry 0 is the pure delay rather than an allpass section, so it is skipped; down()
        // supplies that delay through delayedOutput.
        for (auto i = 1; i < structure.delayedPath.size(); ++i)
            coefficients.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

        return coefficients;
    }
}

HalfBandStage::PathPair::PathPair (const juce::Array<float>& coefficients)
{
    // With five coefficients c0 to c4, the direct path owns c0 to c2 and the delayed path c3 and
    // c4. The pairs are then (c0, c3) and (c1, c4), and c2 remains as the extra direct section.
    const auto numStages = static_cast<size_t> (coefficients.size());
    const auto delayedStages = numStages / 2;
    const auto directStages = numStages - delayedStages;
    jassert (delayedStages <= capacity);

    numPairs = delayedStages;
    hasExtraDirect = directStages > delayedStages;

    for (size_t n = 0; n < numPairs; ++n)
    {
        const auto direct = coefficients[(int) n];
        const auto delayed = coefficients[(int) (directStages + n)];
        alphas[n] = lanes::Lanes::expand (direct);

        for (size_t lane = 0; lane < lanes::Lanes::size(); ++lane)
            if ((lane & 2) != 0)
                alphas[n].set (lane, delayed);
    }

    if (hasExtraDirect)
        extraAlpha = lanes::Lanes::expand (coefficients[(int) numPairs]);

    reset();
}

void HalfBandStage::PathPair::reset() noexcept
{
    states.fill (lanes::Lanes::expand (0.0f));
    extraState = lanes::Lanes::expand (0.0f);
}

void HalfBandStage::PathPair::snapToZero() noexcept
{
    for (size_t n = 0; n < numPairs; ++n)
        lanes::snapToZero (states[n]);

    lanes::snapToZero (extraState);
}

HalfBandStage::HalfBandStage (float transitionWidthUp, float stopbandDecibelsUp, float transitionWidthDown, float stopbandDecibelsDown)
    : upPaths (designCoefficients (transitionWidthUp, stopbandDecibelsUp)),
      downPaths (designCoefficients (transitionWidthDown, stopbandDecibelsDown))
{
    reset();
}

void HalfBandStage::reset() noexcept
{
    upPaths.reset();
    downPaths.reset();
    delayedOutput = lanes::Lanes::expand (0.0f);
}
