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

LoudnessMatch matchLoudness (const LoudnessFigures& input, const LoudnessFigures& output, double ceilingDbtp)
{
    LoudnessMatch match { 0.0, output.truePeakDbtp, {} };

    if (! input.isMeasurable())
        match.warnings.add (unmeasurableWarning ("input"));
    else if (! output.isMeasurable())
        match.warnings.add (unmeasurableWarning ("output"));
    else
        match.gainDecibels = input.integratedLufs - output.integratedLufs;

    // The true peak is a linear measure: a gain moves it by as many dB, so it need not be measured again.
    match.truePeakDbtp = output.truePeakDbtp + match.gainDecibels;

    if (match.truePeakDbtp > ceilingDbtp)
        match.warnings.add ("the output's true peak is " + signedDecibels (match.truePeakDbtp) + " dBTP after a gain of "
                            + signedDecibels (match.gainDecibels) + " dB, " + juce::String (match.truePeakDbtp - ceilingDbtp, 1)
                            + " dB over the ceiling of " + signedDecibels (ceilingDbtp)
                            + " dBTP; it is written as it is, not limited");

    return match;
}

LoudnessFigures afterGain (const LoudnessFigures& figures, double gainDecibels)
{
    return { figures.integratedLufs + gainDecibels, figures.rangeLu, figures.truePeakDbtp + gainDecibels,
             figures.samplePeakDbfs + gainDecibels };
}
