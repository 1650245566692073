#pragma once

#include "sweep/SweepResults.h"

#include <juce_graphics/juce_graphics.h>

// sweep.png: integrated loudness, true and sample peak, peak-to-loudness ratio and loudness range
// against the first varied parameter, a line for each value of the others.
juce::Image drawSweepPlot (const SweepResults& results);
