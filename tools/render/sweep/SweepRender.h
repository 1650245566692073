#pragma once

#include "options/RenderOptions.h"

// One input rendered with every combination of the varied parameters' values.
struct SweepOptions
{
    RenderOptions render; // every setting's, besides the varied values
    juce::File input, outputDirectory;
    juce::StringArray varied; // the --vary texts, checked against the processor later
    bool keepAudio = false;
    int jobs = 0;             // settings rendered at once; 0: one per core
    bool force = false;       // replace the result files and the kept renders
};

// Renders the input once for every setting of the grid, several at once (each on one thread, as a
// single render), and writes sweep.json, sweep.tsv and sweep.png into the folder, with each render
// too when asked to keep them. Every file waits in its temporary file until all renders have
// succeeded; then all move into place. Throws UsageError or RenderFailure (the first failure in
// grid order), and then writes nothing.
void runSweep (const SweepOptions& sweep);
