#pragma once

#include "options/RenderOptions.h"
#include "PluginProcessor.h"

// The plug-in settings of a run, read and checked once, then given to a fresh processor for every
// file, so that every file of a batch is rendered with exactly the same ones.
struct PluginSettings
{
    std::optional<juce::MemoryBlock> state;
    std::optional<juce::File> stateFile;
    std::optional<juce::MemoryBlock> preset;                   // a factory or user preset's state block, after the state
    std::vector<std::pair<juce::String, juce::String>> values; // ID and typed text, applied after the state

    // A manifest job's own preset and values, applied after all of the above.
    std::optional<juce::MemoryBlock> jobPreset;
    std::vector<std::pair<juce::String, juce::String>> jobValues;
};

// Reads the --state file and tries everything on a processor, printing a note on stderr for each
// value the range clamps. Throws UsageError or RenderFailure for anything it refuses.
PluginSettings checkSettings (const SettingsOptions& options);

// Gives the processor the settings, silently: they have been checked.
void applySettings (HalvekAudioProcessor& processor, const PluginSettings& settings);

// The state block of a processor with the settings, as the plug-in saves it.
juce::MemoryBlock stateBlock (const PluginSettings& settings);
