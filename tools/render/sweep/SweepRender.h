#pragma once

#include "CommandLine.h"

// Renders the input once for every setting of the grid, several at once (each on one thread, as a
// single render), and writes sweep.json, sweep.tsv and sweep.png into the folder, with each render
// too when asked to keep them. Every file waits in its temporary file until all renders have
// succeeded; then all move into place. Throws UsageError or RenderFailure (the first failure in
// grid order), and then writes nothing.
void runSweep (const RenderOptions& common, const SweepOptions& sweep);
