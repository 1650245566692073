#pragma once

#include "PlotCanvas.h"

// A linear axis with a labelled tick every labelStep and a grid line every minorStep.
PlotAxis linearAxis (const juce::String& label, double minimum, double maximum,
                     double labelStep, double minorStep, int decimals);

// A logarithmic frequency axis in Hz, labelled 20, 50, 100, 200, 500, 1k ... within its range.
PlotAxis frequencyAxis (double minimum, double maximum);
