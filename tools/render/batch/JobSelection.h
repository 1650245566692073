#pragma once

#include "batch/BatchPlan.h"

// The jobs of the list this process renders: those of its --shard, less, with --skip-existing,
// those whose output exists as a regular file (it only ever appears whole, so it is done). Says
// on stderr how many were skipped.
std::vector<BatchItem> selectJobs (const std::vector<BatchItem>& all, const BatchOptions& batch);
