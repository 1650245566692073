#pragma once

#include <juce_core/juce_core.h>

// Writes the demo clip, 16-bit stereo at 44.1 kHz, in the format OUT's extension names.
// Throws UsageError or RenderFailure like a render does.
void writeDemoLoop (const juce::File& output, bool force);
