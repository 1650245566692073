#pragma once

#include "batch/BatchPlan.h"

// The jobs of its --shard this process renders, and, with --skip-existing, those it leaves alone.
struct JobSelection
{
    std::vector<BatchItem> toRender;
    std::vector<BatchItem> done; // their output exists as a regular file: it only ever appears whole
};

// Says on stderr how many were skipped.
JobSelection selectJobs (const std::vector<BatchItem>& all, const BatchOptions& batch);
