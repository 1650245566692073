#pragma once

#include <juce_core/juce_core.h>

// Two audio files drawn side by side.
struct CompareOptions
{
    juce::File first, second, outputDirectory;
    bool force = false; // replace compare.png
};

// Writes DIR/compare.png: the long-term average spectrum of A and B and their difference, their
// short-term loudness over time and their figures. Throws RenderFailure for files that cannot be
// read, or that differ in sample rate or channels, and then writes nothing.
void writeComparison (const CompareOptions& options);
