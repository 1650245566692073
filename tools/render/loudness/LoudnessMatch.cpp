/*
 * Works out the gain between two loudness measurements and collects the warnings to print.
 * matchLoudness() goes first and predicts the true peak; checkCeiling() replaces that with the
 * measured one and quotes the gain already stored.
 */
#include "loudness/LoudnessMatch.h"

namespace
{
    juce::String signedDecibels (double value)
    {
        return (value > 0.0 ? "+" : "") + juce::String (value, 1);
    }

    juce::String unmeasurableWarning (const char* side)
    {
        return juce::String ("the ") + side + "'s loudness cannot be measured (silence, or shorter than 400 ms); "
               + "the output's level is left as rendered (0 dB)";
    }
}

LoudnessMatch matchLoudness (const LoudnessFigures& input, const LoudnessFigures& output)
{
    LoudnessMatch match { 0.0, output.truePeakDbtp, {} };

    // The input is tested first: when neither side is measurable, the one warning names the input.
    if (! input.isMeasurable())
        match.warnings.add (unmeasurableWarning ("input"));
    else if (! output.isMeasurable())
        match.warnings.add (unmeasurableWarning ("output"));
    else
        match.gainDecibels = input.integratedLufs - output.integratedLufs;

    // The true peak is a linear measure: a gain moves it by as many dB.
    match.truePeakDbtp = output.truePeakDbtp + match.gainDecibels;
    return match;
}

void checkCeiling (LoudnessMatch& match, double truePeakDbtp, double ceilingDbtp)
{
    match.truePeakDbtp = truePeakDbtp;

    // Compared unrounded: a peak of -0.96 against a ceiling of -1.0 warns, though the text then
    // says 0.0 dB over.
    if (truePeakDbtp > ceilingDbtp)
        match.warnings.add ("the output's true peak is " + signedDecibels (truePeakDbtp) + " dBTP after a gain of "
                            + signedDecibels (match.gainDecibels) + " dB, " + juce::String (truePeakDbtp - ceilingDbtp, 1)
                            + " dB over the ceiling of " + signedDecibels (ceilingDbtp)
                            + " dBTP; it is written as it is, not limited");
}
