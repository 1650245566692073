#pragma once

#include "CommandLine.h"
#include "OfflineRender.h"

// What a render did, for its summary line.
struct RenderedFile
{
    double sampleRate = 0.0;
    int numChannels = 0;
    SampleFormat inputFormat, outputFormat;
    RenderReport report;
    double seconds = 0.0;
};

// Renders options.input into options.output (and the --save-state file), printing nothing but
// notes on the settings; progress as for renderAligned. Throws UsageError or RenderFailure; on
// any failure no output file is created or changed.
RenderedFile renderFile (const RenderOptions& options, const std::function<void (double)>& progress);

// renderFile with a progress bar, then the summary line on stdout and a warning if the output clipped.
void runRender (const RenderOptions& options);
