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

// A parameter's name and unit as an axis label: "Drive (dB)", "Color".
juce::String parameterAxisLabel (const juce::String& id);

// A parameter's name and value as the plug-in's window shows them (the host's text and the unit):
// "Drive 6.00 dB", "Texture 0 %", "Color R". The second takes the host's text already made.
juce::String parameterValueText (const juce::String& id, float value);
juce::String parameterValueText (const juce::String& id, const juce::String& hostText);
