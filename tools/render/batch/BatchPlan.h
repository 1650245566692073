#pragma once

#include "CommandLine.h"

// One file of a batch: where it is read and where its result goes.
struct BatchItem
{
    juce::File input, output;
};

// The files a batch renders, in order: each input named, and the audio files of each folder named
// (by extension, not hidden, not in subfolders, sorted by name), each written into the output
// folder under its own name. Throws RenderFailure, before anything is rendered, when the output
// folder is missing or two inputs would write the same output.
std::vector<BatchItem> planBatch (const BatchOptions& batch);
