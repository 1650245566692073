/*
 * Builds an audition page that sets one excerpt of the input beside a render of it for each
 * version. The original is cut and encoded first, then the versions are rendered in parallel, and
 * the page files are written in order on the calling thread once the jobs are done. The jobs share
 * the page list, where each fills a slot of its own and reads only the original's.
 */
#include "audition/AuditionCommand.h"

#include "audition/AuditionVersions.h"
#include "audition/PageData.h"
#include "audition/PageFiles.h"
#include "files/OutputFolder.h"
#include "loudness/LoudnessMatch.h"
#include "terminal/ParallelJobs.h"
#include "terminal/Failures.h"

#include <iostream>

namespace
{
    // Every page file waits as a temporary file: one audio script per version and the original's,
    // and the page, its script, style and data.
    static_assert (maxAuditionVersions + 1 + 4 <= SignalCleanup::maxTemporaryFiles);
}

void runAudition (const AuditionOptions& options)
{
    const auto versions = auditionVersions (options);
    const auto& folder = options.outputDirectory;
    const OutputFolder madeIfMissing (folder);
    auto filesRead = options.states;
    filesRead.push_back (options.input);
    PageFiles files (folder, versions.size() + 1, options.force, filesRead);

    const auto survey = surveyInput (options.input);
    const auto excerpt = chooseExcerpt (options.excerpt, survey);
    checkPageSize (excerpt.length, survey.numChannels, versions.size() + 1);

    // Slot 0 is the original and version i has slot i + 1, so three versions make four slots. The
    // list gets its full size here because the jobs hold references into it.
    std::vector<PageVersion> pages (versions.size() + 1);
    pages.front().cut = cutOriginal (options.input, excerpt, folder);
    pages.front().played = playExcerpt (pages.front().cut, 0.0, survey, folder);

    runJobsWithProgress (versions.size(), options.jobs, maxRenderJobs, [&] (size_t index, std::atomic<double>& progress)
    {
        auto& page = pages[index + 1];
        page.version = &versions[index];

        try
        {
            page.cut = cutRender (options.input, page.version->settings, options.render.blockSize, excerpt, folder,
                                  [&] (double fraction) { progress.store (fraction); });

            // Reads the original's excerpt from slot 0, which is why that is cut before the jobs
            // start.
            if (options.render.matchLoudness)
                page.gainDecibels = matchLoudness (pages.front().cut.excerpt, page.cut.excerpt).gainDecibels;

            page.played = playExcerpt (page.cut, page.gainDecibels, survey, folder);
        }
        catch (const std::exception& error)
        {
            // Kept as text in the slot, so one failed version does not stop the others.
            page.failure = error.what();
        }
    });

    // Going by slot, the failure reported is the first in version order, whichever job failed
    // first.
    for (size_t index = 0; index < pages.size(); ++index)
    {
        if (pages[index].failure.isNotEmpty())
            throw RenderFailure (pages[index].version->name + ": " + pages[index].failure);

        files.writeAudio (index, pages[index].played.flac.get());
    }

    files.writePage (pageData (options, survey, excerpt, pages));
    files.commit();

    // Only the page's path goes to stdout, so a script can capture it; the summary goes to stderr.
    std::cout << files.indexFile().getFullPathName() << std::endl;
    std::cerr << versions.size() << (versions.size() == 1 ? " version" : " versions") << " and the original, " << juce::String (static_cast<double> (excerpt.length) / survey.sampleRate, 1)
              << " s from " << juce::String (static_cast<double> (excerpt.start) / survey.sampleRate, 1) << " s" << std::endl;
}
