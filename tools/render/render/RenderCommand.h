#pragma once

#include "files/AudioInput.h"
#include "options/RenderOptions.h"
#include "reports/RenderResult.h"

// corvane-render IN OUT [options]
struct SingleRenderOptions
{
    RenderOptions render;
    RenderFiles files;
    RunRecordOptions records;
    bool force = false; // replace the output, the delta and the record files
};

// Opens files.input and checks it against the output's format and depth; creates no file.
// Throws UsageError or RenderFailure.
AudioInput openInput (const RenderOptions& render, const RenderFiles& files);

// Renders the opened input into a temporary file for files.output; see below.
RenderResult renderFile (AudioInput& input, const RenderOptions& render, const RenderFiles& files, bool force,
                         const PluginSettings& settings, const std::function<void (double)>& progress);

// Opens and renders files.input into a temporary file for files.output (and files.delta) with the
// checked settings, replacing existing files only with force; progress as for renderAligned.
// Prints nothing. Throws UsageError or RenderFailure; on any failure no output file is created or changed.
RenderResult renderFile (const RenderOptions& render, const RenderFiles& files, bool force, const PluginSettings& settings,
                         const std::function<void (double)>& progress);

// What renderFile would measure and warn of, the audio written nowhere; a matched render's
// scratch file goes into scratchFolder. Throws RenderFailure.
RenderResult measureRender (const RenderOptions& render, const juce::File& input, const juce::File& scratchFolder,
                            const PluginSettings& settings, const std::function<void (double)>& progress);

// The --save-state file or the --report file would be one of the run's files (its audio, its
// manifest) or the --state file, however named; throws RenderFailure naming it.
void refuseClashingFiles (const RunRecordOptions& records, const SettingsOptions& settings, const std::vector<juce::File>& runFiles);

// One file: renderFile with a progress bar, the state and report files if asked for, all moved
// into place together, then warnings on stderr and the summary line on stdout.
void runRender (const SingleRenderOptions& options);
