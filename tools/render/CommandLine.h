#pragma once

#include "SampleFormat.h"
#include "Shard.h"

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
    std::optional<juce::String> preset; // a factory preset's name, applied after the state and before the settings
    int blockSize = 512;
    std::optional<SampleFormat> sampleFormat; // empty: keep the input's
    bool force = false;
    bool matchLoudness = false;
    double ceilingDbtp = 0.0; // the true peak over which --match-loudness warns
};

// Several inputs, each rendered into the folder under its own name, or the jobs of a manifest.
struct BatchOptions
{
    std::vector<juce::File> inputs; // files, or folders whose audio files are all rendered
    juce::File outputDirectory;
    std::optional<juce::File> manifest; // instead of inputs and outputDirectory
    int jobs = 0;                   // files rendered at once; 0: one per core
    Shard shard;
    bool skipExisting = false;

    static constexpr int maxJobs = 64;
};

struct Invocation
{
    enum class Command { render, batch, plot, demoLoop, presets, help, version };

    Command command = Command::help;
    RenderOptions render;      // batch uses all but input and output, demoLoop its output and force
    BatchOptions batch;
    juce::File plotDirectory;
};

// Throws UsageError for anything malformed; parameter IDs and values are checked later,
// against the processor itself.
Invocation parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
