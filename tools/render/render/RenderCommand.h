#pragma once

#include "files/AudioInput.h"
#include "options/RenderOptions.h"
#include "reports/RenderResult.h"

// Opens options.input and checks it against the output's format and depth; creates no file.
// Throws UsageError or RenderFailure.
AudioInput openInput (const RenderOptions& options);

// Renders the opened input into a temporary file for options.output; see below.
RenderResult renderFile (AudioInput& input, const RenderOptions& options, const PluginSettings& settings,
                         const std::function<void (double)>& progress);

// Opens and renders options.input into a temporary file for options.output with the checked settings;
// progress as for renderAligned. Prints nothing. Throws UsageError or RenderFailure; on any
// failure no output file is created or changed.
RenderResult renderFile (const RenderOptions& options, const PluginSettings& settings, const std::function<void (double)>& progress);

// The output, the --save-state file or the --report file would be one of the files read or
// written; throws RenderFailure naming it.
void refuseClashingFiles (const RenderOptions& options, const std::vector<juce::File>& audioFiles);

// One file: renderFile with a progress bar, the state and report files if asked for, all moved
// into place together, then warnings on stderr and the summary line on stdout.
void runRender (const RenderOptions& options);
