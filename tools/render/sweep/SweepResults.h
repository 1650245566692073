#pragma once

#include "loudness/LoudnessMeter.h"
#include "sweep/SweepGrid.h"

#include <juce_core/juce_core.h>

// What a sweep measured, setting by setting in grid order, for its table, JSON and plot.
struct SweepEntry
{
    std::vector<std::pair<juce::String, juce::String>> varied; // ID and value as typed, the grid's axes in order
    juce::var parameters;                                       // every parameter as the plug-in shows it
    LoudnessFigures output;                                     // as written: after --match-loudness
    juce::String audioFile;                                     // the name of the kept render, or empty
};

struct SweepResults
{
    juce::File input;
    double sampleRate = 0.0;
    int numChannels = 0;
    LoudnessFigures inputFigures;
    bool matchLoudness = false;
    SweepGrid grid;
    std::vector<SweepEntry> entries;
};

// True peak over integrated loudness, the headroom a master spends on its peaks; NaN where the
// loudness is unmeasurable.
inline double peakToLoudness (const LoudnessFigures& figures) { return figures.truePeakDbtp - figures.integratedLufs; }

// The four figures as JSON (null where unmeasurable) and the peak-to-loudness ratio.
juce::var figuresOf (const LoudnessFigures& figures);

// sweep.json: the input and its figures, then one entry per setting with its parameters, its
// figures and their change against the input's.
juce::String sweepJson (const SweepResults& results);

// sweep.tsv: a row per setting, the varied values then the figures and their changes.
juce::String sweepTable (const SweepResults& results);
