#pragma once

#include "batch/Shard.h"
#include "files/OutputFormat.h"
#include "options/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Several inputs, each rendered into the folder under its own name, or the jobs of a manifest.
struct BatchOptions
{
    std::vector<juce::File> inputs; // files, or folders whose audio files are all rendered
    juce::File outputDirectory;
    const OutputFormat* format = nullptr; // --format; nullptr: each input's own, a lossy one's FLAC
    std::optional<juce::File> manifest; // instead of inputs and outputDirectory
    int jobs = 0;                   // files rendered at once; 0: one per core
    Shard shard;
    bool skipExisting = false;
};
