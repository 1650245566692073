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

LoudnessMatch matchLoudness (const LoudnessFigures& input, const LoudnessFigures& output, double ceilingDbtp);

// The figures of audio multiplied by a gain: each moves by as many dB, the range not at all.
LoudnessFigures afterGain (const LoudnessFigures& figures, double gainDecibels);
