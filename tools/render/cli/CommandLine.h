#pragma once

#include "batch/BatchOptions.h"
#include "compare/CompareCommand.h"
#include "render/RenderCommand.h"
#include "sweep/SweepRender.h"

#include <juce_core/juce_core.h>

struct Invocation
{
    enum class Command { render, batch, sweep, compare, plot, demoLoop, presets, help, version };

    Command command = Command::help;
    RenderOptions render;      // batch and sweep use all but input and output, demoLoop and compare its force
    BatchOptions batch;
    SweepOptions sweep;
    CompareOptions compare;
    juce::File plotDirectory;
};

// Throws UsageError for anything malformed; parameter IDs and values are checked later,
// against the processor itself.
Invocation parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
