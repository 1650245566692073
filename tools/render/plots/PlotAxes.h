#pragma once

#include "plots/PlotCanvas.h"

// A linear axis with a labelled tick every labelStep and a grid line every minorStep.
PlotAxis linearAxis (const juce::String& label, double minimum, double maximum,
                     double labelStep, double minorStep, int decimals);

// A logarithmic frequency axis in Hz, labelled 20, 50, 100, 200, 500, 1k ... within its range.
PlotAxis frequencyAxis (double minimum, double maximum);

// A linear axis around the values, with round labelled steps: about five labels, a grid line
// between each two. Padded, it leaves a little room beyond the values and ends on a label;
// otherwise it ends at the values.
PlotAxis fittedAxis (const juce::String& label, const std::vector<double>& values, bool padded = true);
