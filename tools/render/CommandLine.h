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
    std::optional<double> targetLufs; // --target-loudness
    double ceilingDbtp = 0.0;         // the true peak over which --match-loudness or the target warns
    std::optional<juce::File> delta;  // output minus input, as 32-bit float WAV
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

// One input rendered with every combination of the varied parameters' values.
struct SweepOptions
{
    juce::File input, outputDirectory;
    juce::StringArray varied; // the --vary texts, checked against the processor later
    bool keepAudio = false;
    int jobs = 0;             // settings rendered at once; 0: one per core
};

// Two audio files drawn side by side.
struct CompareOptions
{
    juce::File first, second, outputDirectory;
};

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
