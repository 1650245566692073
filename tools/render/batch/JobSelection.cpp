#include "batch/JobSelection.h"

#include "files/RegularFiles.h"

#include <iostream>

JobSelection selectJobs (const std::vector<BatchItem>& all, const BatchOptions& batch)
{
    JobSelection selected;

    for (size_t index = 0; index < all.size(); ++index)
    {
        if (! batch.shard.contains (index + 1))
            continue;

        // A folder or a FIFO where the output goes is no finished render: the job fails and says so.
        if (batch.skipExisting && isRegularFile (all[index].output))
            selected.done.push_back (all[index]);
        else
            selected.toRender.push_back (all[index]);
    }

    if (const auto done = selected.done.size(); done > 0)
        std::cerr << "skipped " << done << " file" << (done == 1 ? "" : "s") << " already rendered" << std::endl;

    return selected;
}
