#pragma once

#include "batch/BatchOptions.h"
#include "options/RenderOptions.h"

// corvane-render IN... --out-dir DIR or --manifest FILE [options]
struct BatchRunOptions
{
    RenderOptions render; // every file's
    RunRecordOptions records;
    BatchOptions batch;
    bool force = false; // replace the outputs and the record files
};

// Renders every file of the batch into its output folder with the same settings, several files at
// once (each on one thread, as a single render), with one progress bar on a terminal. Prints a
// summary line per file as it finishes, and a failure as "failed: NAME: reason" without stopping
// the others; then writes the --save-state and --report files. Returns false if any file failed.
// Throws UsageError or RenderFailure, before anything is rendered, for what concerns the whole batch.
bool runBatch (const BatchRunOptions& options);
