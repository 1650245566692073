#pragma once

#include "compare/AudioAnalysis.h"

#include <juce_graphics/juce_graphics.h>

// Two analyses of the same rate side by side, A in blue and B in orange.
juce::Image drawComparePlot (const AudioAnalysis& a, const AudioAnalysis& b);
