#pragma once

#include "AudioInput.h"
#include "CommandLine.h"
#include "LoudnessMatch.h"
#include "LoudnessTarget.h"
#include "OfflineRender.h"
#include "RenderSettings.h"
#include "SafeOutputFile.h"

#include <memory>

// What a render did, for its summary line and report; the audio waits in its temporary file.
struct RenderedFile
{
    juce::File input, output;
    double sampleRate = 0.0;
    int numChannels = 0;
    SampleFormat inputFormat, outputFormat;
    RenderReport report;                 // report.output: the figures of the file written, gain included
    RenderSettings settings;             // as rendered: with a loudness target, its Output included
    std::optional<LoudnessMatch> match;  // with --match-loudness
    std::optional<LoudnessTarget> target; // with --target-loudness
    float gainApplied = 1.0f;            // the factor every output sample was multiplied by
    double seconds = 0.0;
    std::unique_ptr<SafeOutputFile> pendingOutput; // commit() moves it into place
    std::unique_ptr<SafeOutputFile> pendingDelta;  // with --delta
};

// Opens options.input and checks it against the output's format and depth; creates no file.
// Throws UsageError or RenderFailure.
AudioInput openInput (const RenderOptions& options);

// Renders the opened input into a temporary file for options.output; see below.
RenderedFile renderFile (AudioInput& input, const RenderOptions& options, const RenderSettings& settings,
                         const std::function<void (double)>& progress);

// Opens and renders options.input into a temporary file for options.output with the checked settings;
// progress as for renderAligned. Prints nothing. Throws UsageError or RenderFailure; on any
// failure no output file is created or changed.
RenderedFile renderFile (const RenderOptions& options, const RenderSettings& settings, const std::function<void (double)>& progress);

// The output, the --save-state file or the --report file would be one of the files read or
// written; throws RenderFailure naming it.
void refuseClashingFiles (const RenderOptions& options, const std::vector<juce::File>& audioFiles);

// One file: renderFile with a progress bar, the state and report files if asked for, all moved
// into place together, then warnings on stderr and the summary line on stdout.
void runRender (const RenderOptions& options);
