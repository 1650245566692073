/*
 * Flattens JUCE's half-band allpass design into one list, taking the first coefficient of each
 * section used.
 */
#include "lanes/LaneHalfBandStage.h"

juce::Array<float> halfBandAllpassCoefficients (float transitionWidth, float stopbandDecibels)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);
    juce::Array<float> coefficients;

    for (auto i = 0; i < structure.directPath.size(); ++i)
        coefficients.add (structure.directPath.getObjectPointer (i)->coefficients[0]);

    // Starts at 1 because entry 0 is the pure delay, which has no allpass coefficient.
    for (auto i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    return coefficients;
}
