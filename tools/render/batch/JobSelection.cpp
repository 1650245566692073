#include "batch/JobSelection.h"

#include "files/RegularFiles.h"

#include <iostream>

std::vector<BatchItem> selectJobs (const std::vector<BatchItem>& all, const BatchOptions& batch)
{
    std::vector<BatchItem> selected;
    size_t done = 0;

    for (size_t index = 0; index < all.size(); ++index)
    {
        if (! batch.shard.contains (index + 1))
            continue;

        // A folder or a FIFO where the output goes is no finished render: the job fails and says so.
        if (batch.skipExisting && isRegularFile (all[index].output))
            ++done;
        else
            selected.push_back (all[index]);
    }

    if (done > 0)
        std::cerr << "skipped " << done << " file" << (done == 1 ? "" : "s") << " already rendered" << std::endl;

    return selected;
}
