#pragma once

#include "SampleFormat.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What --bits accepts.
struct BitsChoice
{
    const char* text;
    SampleFormat format;
};

inline constexpr BitsChoice bitsChoices[] { { "16", { 16, false } }, { "24", { 24, false } }, { "32f", { 32, true } } };

struct RenderOptions
{
    juce::File input, output;
    std::vector<std::pair<juce::String, juce::String>> settings; // ID and typed text, in command-line order
    std::optional<juce::File> stateToLoad, stateToSave, report;
    int blockSize = 512;
    std::optional<SampleFormat> sampleFormat; // empty: keep the input's
    bool force = false;
    bool matchLoudness = false;
    std::optional<double> targetLufs; // --target-loudness
    double ceilingDbtp = 0.0;         // the true peak over which --match-loudness or the target warns
    std::optional<juce::File> delta;  // output minus input, as 32-bit float WAV
};

// Several inputs, each rendered into the folder under its own name.
struct BatchOptions
{
    std::vector<juce::File> inputs; // files, or folders whose audio files are all rendered
    juce::File outputDirectory;
    int jobs = 0;                   // files rendered at once; 0: one per core

    static constexpr int maxJobs = 64;
};

struct Invocation
{
    enum class Command { render, batch, plot, demoLoop, help, version };

    Command command = Command::help;
    RenderOptions render;      // batch uses all but input and output, demoLoop its output and force
    BatchOptions batch;
    juce::File plotDirectory;
};

// Throws UsageError for anything malformed; parameter IDs and values are checked later,
// against the processor itself.
Invocation parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
