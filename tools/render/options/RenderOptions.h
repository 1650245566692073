#pragma once

#include "files/SampleFormat.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// The most renders a batch or a sweep runs at once (-j).
inline constexpr int maxRenderJobs = 64;

// The plug-in settings as the command line names them; checkSettings reads and tries them.
struct SettingsOptions
{
    std::vector<std::pair<juce::String, juce::String>> values; // --set: ID and typed text, in command-line order
    std::optional<juce::File> stateFile;                      // --state
    std::optional<juce::String> preset; // a factory or user preset's name, applied after the state and before the values
};

// What every render of a file shares, whether it renders one file, a batch or a sweep.
struct RenderOptions
{
    SettingsOptions settings;
    int blockSize = 512;
    std::optional<SampleFormat> sampleFormat; // empty: keep the input's
    bool matchLoudness = false;
    std::optional<double> targetLufs; // --target-loudness
    double ceilingDbtp = 0.0;         // the true peak over which --match-loudness or the target warns
};

// The files of one render.
struct RenderFiles
{
    juce::File input, output;
    std::optional<juce::File> delta; // output minus input, as 32-bit float WAV
};

// The files that record what a run used and did: --save-state, --save-preset and --report.
struct RunRecordOptions
{
    std::optional<juce::File> stateToSave, report;
    std::optional<juce::String> presetToSave; // a user preset's name
};
