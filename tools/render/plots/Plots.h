#pragma once

#include <juce_graphics/juce_graphics.h>

// Each figure is measured on the plug-in's own processor.
juce::Image drawTransferPlot();
juce::Image drawHarmonicsPlot();
juce::Image drawColourResponsePlot();
juce::Image drawLoudnessPlot();
