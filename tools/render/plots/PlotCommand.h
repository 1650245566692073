#pragma once

#include <juce_core/juce_core.h>

// corvane-render plot --out DIR
struct PlotOptions
{
    juce::File directory;
};

// Writes the PNG plots into the folder (creating it) and lists them on stdout.
// Throws RenderFailure if the folder or a file cannot be written.
void writePlots (const PlotOptions& options);
