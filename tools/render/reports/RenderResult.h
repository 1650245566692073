#pragma once

#include "files/SafeOutputFile.h"
#include "loudness/LoudnessMatch.h"
#include "offline/OfflineRender.h"
#include "settings/PluginSettings.h"
#include "target/LoudnessTarget.h"

#include <memory>

// What a render did, for its summary line and report; the audio waits in its temporary file.
struct RenderResult
{
    juce::File input, output;
    double sampleRate = 0.0;
    int numChannels = 0;
    SampleFormat inputFormat, outputFormat;
    bool floatTakenAs24Bits = false;           // no --bits, and the output's format has no float samples
    RenderMeasurements report;                 // report.output: the figures of the file written, gain included
    PluginSettings settings;             // as rendered: with a loudness target, its Output included
    std::optional<LoudnessMatch> match;  // with --match-loudness
    std::optional<LoudnessTarget> target; // with --target-loudness
    float gainApplied = 1.0f;            // the factor every output sample was multiplied by
    double seconds = 0.0;
    std::unique_ptr<SafeOutputFile> pendingOutput; // commit() moves it into place
    std::unique_ptr<SafeOutputFile> pendingDelta;  // with --delta
};
