#pragma once

#include "loudness/LoudnessMeter.h"

// What --match-loudness does to a rendered output: one gain that brings its integrated loudness
// to the input's, so an A/B compares sound and not level. Nothing is limited: a true peak over
// the ceiling is only reported.
struct LoudnessMatch
{
    double gainDecibels;        // 0 when either side is unmeasurable
    double truePeakDbtp;        // the output's true peak after the gain
    juce::StringArray warnings; // one line each, ready to print
};

// The gain, from the output's figures before it; the true peak is what the gain makes of the
// output's, until checkCeiling gives the one measured after it.
LoudnessMatch matchLoudness (const LoudnessFigures& input, const LoudnessFigures& output);

// Takes the true peak of the output after the gain and warns when it is over the ceiling.
void checkCeiling (LoudnessMatch& match, double truePeakDbtp, double ceilingDbtp);
