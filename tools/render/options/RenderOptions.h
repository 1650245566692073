#pragma once

#include "files/SampleFormat.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// The most renders a batch or a sweep runs at once (-j).
inline constexpr int maxRenderJobs = 64;

struct RenderOptions
{
    juce::File input, output;
    std::vector<std::pair<juce::String, juce::String>> settings; // ID and typed text, in command-line order
    std::optional<juce::File> stateToLoad, stateToSave, report;
    std::optional<juce::String> preset; // a factory preset's name, applied after the state and before the settings
    int blockSize = 512;
    std::optional<SampleFormat> sampleFormat; // empty: keep the input's
    bool force = false;
    bool matchLoudness = false;
    std::optional<double> targetLufs; // --target-loudness
    double ceilingDbtp = 0.0;         // the true peak over which --match-loudness or the target warns
    std::optional<juce::File> delta;  // output minus input, as 32-bit float WAV
};
