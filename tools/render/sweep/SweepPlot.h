#pragma once

#include "plots/PlotCanvas.h"
#include "sweep/SweepResults.h"

#include <juce_graphics/juce_graphics.h>

// sweep.png: integrated loudness, true and sample peak, peak-to-loudness ratio and loudness range
// against the first varied parameter, a line for each value of the others.
juce::Image drawSweepPlot (const SweepResults& results);

// Its four panels: the x axis named with the parameter's unit, the lines with each value as the
// plug-in shows it, and a line that lies on another one marked and named as such.
std::vector<PlotPanel> sweepPanels (const SweepResults& results);
