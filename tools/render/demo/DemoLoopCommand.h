#pragma once

#include <juce_core/juce_core.h>

// corvane-render demo-loop OUT [--force]
struct DemoLoopOptions
{
    juce::File output;
    bool force = false;
};

// Writes the demo clip, 16-bit stereo at 44.1 kHz, in the format OUT's extension names.
// Throws UsageError or RenderFailure like a render does.
void writeDemoLoop (const DemoLoopOptions& options);
