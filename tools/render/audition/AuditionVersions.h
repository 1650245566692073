#pragma once

#include "audition/AuditionOptions.h"
#include "settings/PluginSettings.h"

// One setting of the plug-in the page plays, besides the original.
struct AuditionVersion
{
    juce::String name; // what the page calls it once revealed: the preset, the state file, the varied values
    juce::String kind; // "preset", "state" or "vary"
    PluginSettings settings;
    juce::StringArray options; // the renderer's options that give these settings, in order
};

// The most versions a page holds besides the original: as many as its keys reach at once.
inline constexpr size_t maxAuditionVersions = 16;

// The presets, then the state files, then the grid, with --set applied to all; every factory preset
// when none is named. Each is checked on the plug-in. Throws UsageError for a bad --set or --vary
// or more than maxAuditionVersions, RenderFailure for a state file that cannot be read.
std::vector<AuditionVersion> auditionVersions (const AuditionOptions& options);

// The command that renders the whole input with the version's settings, ready for a shell.
juce::String renderCommand (const AuditionOptions& options, const AuditionVersion& version);
