/*
 * Runs numbered jobs on a thread pool while the calling thread adds up their progress, and returns
 * once all have finished; a job has to catch its own errors, as one that throws is never counted.
 */
#include "terminal/ParallelJobs.h"

#include "terminal/ProgressBar.h"

#include <juce_core/juce_core.h>

#include <sched.h>
#include <vector>

int availableCores()
{
    cpu_set_t cores;

    // Counts the cores this process may run on: pinned to 4 of 16, it gets 4.
    if (::sched_getaffinity (0, sizeof (cores), &cores) == 0)
        return juce::jmax (1, CPU_COUNT (&cores));

    return juce::jmax (1, juce::SystemStats::getNumCpus());
}

void runJobsWithProgress (size_t count, int threads, int maxThreads, const std::function<void (size_t, std::atomic<double>&)>& job)
{
    const auto wanted = threads > 0 ? threads : availableCores();
    std::vector<std::atomic<double>> progress (count);
    std::atomic<size_t> finished { 0 }; // outlives the pool, which waits for its jobs
    // Five jobs with 16 threads wanted and at most 8 allowed get 5.
    juce::ThreadPool pool (juce::jlimit (1, juce::jmax (1, juce::jmin (maxThreads, static_cast<int> (count))), wanted));

    for (size_t index = 0; index < count; ++index)
        pool.addJob ([&, index]
        {
            job (index, progress[index]);
            progress[index].store (1.0);
            ++finished;
        });

    ProgressBar progressBar;

    while (finished.load() < count)
    {
        juce::Thread::sleep (100);
        double sum = 0.0;

        for (const auto& fraction : progress)
            sum += fraction.load();

        progressBar.show (sum / static_cast<double> (count));
    }
}
