#pragma once

#include "batch/BatchOptions.h"
#include "options/RenderOptions.h"

// One file of a batch: where it is read and where its result goes, and for a manifest's job its
// own settings (applied after the run's) and its line.
struct BatchItem
{
    juce::File input, output;
    std::vector<std::pair<juce::String, juce::String>> settings;
    int line = 0;
    std::optional<juce::String> preset; // a factory preset, applied before the job's own settings
};

// The files a batch renders, in order: each input named, and the audio files of each folder named
// (by extension, not hidden, not in subfolders, sorted by name), each written into the output
// folder under its own name, in the --format if one is given: a WAV, AIFF or FLAC file keeps its
// format, a lossy one (Ogg, Opus, MP3, MP2) becomes FLAC. Throws RenderFailure, before anything is
// rendered, when the output folder is missing or two inputs would write the same output.
std::vector<BatchItem> planBatch (const BatchOptions& batch);
