#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

// The cores this process may run on, as nproc counts them: under taskset or a container's CPU set
// that is fewer than the machine has. The default -j.
int availableCores();

// Runs job (0) to job (count - 1), as many at once as threads (0: one per core) but never more than
// maxThreads or count, with one progress bar for the mean of the fractions each job stores in its
// progress. Returns when all have ended; a job must not throw.
void runJobsWithProgress (size_t count, int threads, int maxThreads, const std::function<void (size_t job, std::atomic<double>& progress)>& job);
