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
    std::optional<juce::File> stateToLoad, stateToSave;
    int blockSize = 512;
    std::optional<SampleFormat> sampleFormat; // empty: keep the input's
    bool force = false;
};

struct Invocation
{
    enum class Command { render, plot, demoLoop, help, version };

    Command command = Command::help;
    RenderOptions render;      // demoLoop uses its output and force
    juce::File plotDirectory;
};

// Throws UsageError for anything malformed; parameter IDs and values are checked later,
// against the processor itself.
Invocation parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
