/*
 * Settles the job list, renders its files on a thread pool and writes the run's record files at
 * the end. Pool threads run renderOne, which turns an exception into an Outcome, and pass that
 * outcome's index to the main thread through BatchState. Lines are printed in the order files
 * finish, while the report keeps list order with the skipped jobs last. The checks that concern
 * the whole run come before the pool starts, because they throw out of runBatch; a fault inside a
 * job costs that job alone.
 */
#include "batch/BatchRender.h"

#include "batch/BatchPlan.h"
#include "terminal/Failures.h"
#include "presets/FactoryPresets.h"
#include "batch/JobSelection.h"
#include "batch/Manifest.h"
#include "files/OutputFolder.h"
#include "files/OutputFormat.h"
#include "PresetState.h"
#include "terminal/ParallelJobs.h"
#include "terminal/ProgressBar.h"
#include "files/RawNames.h"
#include "files/RegularFiles.h"
#include "render/RenderCommand.h"
#include "reports/JsonReport.h"
#include "reports/SummaryLine.h"
#include "reports/RunRecordFiles.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace
{
    // A file in flight holds one temporary file; the state and report files take two more.
    static_assert (maxRenderJobs + 2 <= SignalCleanup::maxTemporaryFiles);

    // Written by one render thread into its own slot, and read by the main thread only once the
    // slot's index has come through BatchState::finished. The report is filled after a failure
    // too, so a failed job still has its entry.
    struct Outcome
    {
        juce::String summary, failure; // one of them
        juce::StringArray warnings;
        juce::String sameForEveryFile; // a warning the batch gives once
        juce::var report;
    };

    // What the render threads hand the main thread, which alone prints.
    struct BatchState
    {
        // Both vectors get their final size here and must not grow: render threads hold references
        // to their elements, and a std::atomic can be neither copied nor moved.
        explicit BatchState (size_t numFiles) : progress (numFiles), outcomes (numFiles) {}

        // The plain mean, whatever the files' lengths: of four files, two done, one half done and
        // one not started give 2.5 / 4 = 0.625. The caller's loop does not run for an empty batch,
        // so the division has a count of at least one.
        double overallProgress() const
        {
            double sum = 0.0;

            for (const auto& fraction : progress)
                sum += fraction.load();

            return sum / static_cast<double> (progress.size());
        }

        std::vector<std::atomic<double>> progress;
        std::vector<Outcome> outcomes;
        std::mutex lock;
        std::vector<size_t> finished; // indices not yet printed, guarded by lock
        // Resets itself when a wait returns, so several signals may wake the main thread just
        // once. That is why it takes the whole finished list each time and not a single index.
        juce::WaitableEvent somethingFinished;
    };

    // A manifest's job in the report: its line, its own settings as written there, and every
    // parameter as it rendered (or would have).
    void noteManifestJob (juce::var& report, const BatchItem& item, const PluginSettings& used)
    {
        // Reference-counted: the juce::var made from this pointer further down takes it over, so
        // there is no delete.
        auto* settings = new juce::DynamicObject();

        if (item.preset)
            settings->setProperty ("preset", *item.preset);

        // An ID that a line gives twice has one entry here, with the later value: drive=3 and then
        // drive=6 are reported as 6.
        for (const auto& [id, text] : item.settings)
            settings->setProperty (id, text);

        // Needs a report that already holds an object, so renderOne calls this after its try and
        // catch, one of which has filled it.
        report.getDynamicObject()->setProperty ("manifest_line", item.line);
        report.getDynamicObject()->setProperty ("settings", settings);
        report.getDynamicObject()->setProperty ("parameters", parametersOf (used));
    }

    juce::var skippedFileReport (const BatchItem& item)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("input", item.input.getFullPathName());
        object->setProperty ("output", item.output.getFullPathName());
        object->setProperty ("skipped", "the output exists (--skip-existing)");

        // Manifest lines count from 1; 0 marks an item that came from the command line's inputs
        // and has no line to report.
        if (item.line > 0)
            object->setProperty ("manifest_line", item.line);

        return object;
    }

    // Runs on a pool thread. The variable used starts as the run's settings with the job's own on
    // top and, once the render succeeds, becomes what the render reports back; after a failure the
    // first version is what the report shows.
    Outcome renderOne (const BatchRunOptions& options, const PluginSettings& settings, const BatchItem& item, JobFolders& folders,
                       std::atomic<double>& progress)
    {
        Outcome outcome;
        auto used = settings;
        used.jobValues = item.settings;

        // The lookup is dereferenced without a test because a job's preset comes from the
        // manifest, where setPreset has refused every unknown name.
        if (item.preset)
            used.jobPreset = presetState (*findFactoryPreset (*item.preset));

        try
        {
            // What is wrong with the input comes first: a missing "albm/" has no format to keep.
            openRegularFile (item.input, {});

            // A manifest's outputs passed this same test when it was read, so it matters for
            // inputs named on the command line.
            if (findOutputFormat (item.output) == nullptr)
                throw RenderFailure ("a batch keeps each file's format, and this one is not WAV, AIFF, FLAC or lossy; choose one with --format "
                                     + formatChoices());

            const auto folder = folders.useFolderOf (item.output);
            const auto rendered = renderFile (options.render, { item.input, item.output, {} }, options.force, used,
                                              [&] (double fraction) { progress.store (fraction); });
            // A throw before this point leaves the output uncommitted and the job failed. A throw
            // from the commit itself ends in the same catch, with no summary set yet.
            rendered.pendingOutput->commit();
            used = rendered.settings;

            outcome.summary = summaryLine (rendered);
            outcome.warnings = renderWarnings (rendered);

            // This warning moves out of the ordinary list into a field of its own, so print can
            // give it for the first such file and keep quiet for the rest. The removal works by
            // equal text.
            if (rendered.floatTakenAs24Bits)
            {
                outcome.sameForEveryFile = floatAs24BitsWarning (rendered);
                outcome.warnings.removeString (outcome.sameForEveryFile);
            }
            outcome.report = fileReport (rendered);
        }
        catch (const std::exception& error)
        {
            // Both print and the failure count go by this string not being empty.
            outcome.failure = error.what();
            outcome.report = failedFileReport (item.input, outcome.failure);
        }

        if (item.line > 0)
            noteManifestJob (outcome.report, item, used);

        // A failed file counts as finished too; otherwise the batch's mean could never reach 1.
        progress.store (1.0);
        return outcome;
    }

    // Failures and warnings go to stderr and summaries to stdout, so the summaries can be piped on
    // their own. The caller keeps givenOnce from file to file.
    void print (const BatchItem& item, const Outcome& outcome, juce::StringArray& givenOnce)
    {
        const auto name = (item.line > 0 ? "line " + juce::String (item.line) + ", " : juce::String()) + item.input.getFileName();

        if (outcome.failure.isNotEmpty())
        {
            std::cerr << rawBytesOf ("failed: " + name + ": " + outcome.failure) << std::endl;
            return;
        }

        for (const auto& warning : outcome.warnings)
            std::cerr << rawBytesOf ("warning: " + name + ": " + warning) << std::endl;

        if (outcome.sameForEveryFile.isNotEmpty() && ! givenOnce.contains (outcome.sameForEveryFile))
        {
            givenOnce.add (outcome.sameForEveryFile);
            std::cerr << rawBytesOf ("warning: " + name + " and every such input after it: " + outcome.sameForEveryFile) << std::endl;
        }

        std::cout << rawBytesOf (outcome.summary) << std::endl;
    }

    // No more threads than files: -j 8 with 3 files gives 3, and -j 2 with 3 files gives 2. An
    // empty list counts as one file, which keeps the upper limit from falling below the lower.
    int numberOfJobs (const BatchOptions& batch, size_t numFiles)
    {
        const auto wanted = batch.jobs > 0 ? batch.jobs : availableCores();
        return juce::jlimit (1, juce::jmin (maxRenderJobs, static_cast<int> (std::max<size_t> (numFiles, 1))), wanted);
    }

    // Prints each file's lines as it finishes, under a progress bar of the whole batch.
    int reportUntilAllFinished (const std::vector<BatchItem>& items, BatchState& state)
    {
        ProgressBar progressBar;
        size_t printed = 0;
        int failures = 0;
        juce::StringArray givenOnce;

        while (printed < items.size())
        {
            // The timeout, in milliseconds, lets the bar move on while no file finishes.
            state.somethingFinished.wait (100);
            std::vector<size_t> finished;

            {
                // Swapping the list out keeps the lock short, so no render thread waits for the
                // terminal.
                const std::scoped_lock guard (state.lock);
                std::swap (finished, state.finished);
            }

            if (! finished.empty())
                progressBar.hide();

            for (const auto index : finished)
            {
                // The outcome is read without the lock: its thread wrote it before adding the
                // index under the lock, and never touches it again.
                print (items[index], state.outcomes[index], givenOnce);
                failures += state.outcomes[index].failure.isNotEmpty() ? 1 : 0;
            }

            printed += finished.size();
            progressBar.show (state.overallProgress());
        }

        return failures;
    }
}

bool runBatch (const BatchRunOptions& options)
{
    const auto& batch = options.batch;
    const auto all = batch.manifest ? readManifest (*batch.manifest) : planBatch (batch);
    const auto selection = selectJobs (all, batch);
    const auto& items = selection.toRender;
    std::vector<juce::File> runFiles; // those of every job, rendered by this run or not

    // Jobs of other shards and skipped ones count too, so a state or report file cannot be aimed
    // at a file that belongs to them.
    for (const auto& item : all)
        runFiles.insert (runFiles.end(), { item.input, item.output });

    if (batch.manifest)
        runFiles.push_back (*batch.manifest);

    refuseClashingFiles (options.records, options.render.settings, runFiles);

    const auto settings = checkSettings (options.render.settings);
    // Left empty for a manifest, whose outputs may lie in many folders; renderOne asks jobFolders
    // for the folder of each.
    std::optional<OutputFolder> outputDirectory;

    if (! batch.manifest)
        outputDirectory.emplace (batch.outputDirectory);

    OutputFolders recordFolders;

    for (const auto& written : { options.records.stateToSave, options.records.report })
        if (written)
            recordFolders.makeFolderOf (*written);

    JobFolders jobFolders;
    RunRecordFiles records (options.records, options.force);

    BatchState state (items.size());
    int failures = 0;

    {
        // Declared after everything its jobs refer to, and in its own block, so its threads are
        // gone before the outcomes are gathered. By then every index has come in, so no queued job
        // is dropped.
        juce::ThreadPool pool (numberOfJobs (batch, items.size()));

        // The index is captured by value because the loop changes it while earlier jobs run; the
        // rest is captured by reference and outlives the pool.
        for (size_t index = 0; index < items.size(); ++index)
            pool.addJob ([&, index]
            {
                state.outcomes[index] = renderOne (options, settings, items[index], jobFolders, state.progress[index]);
                // The outcome has to be stored before its index is handed over, since the main
                // thread reads it as soon as it sees the index.
                const std::scoped_lock guard (state.lock);
                state.finished.push_back (index);
                state.somethingFinished.signal();
            });

        failures = reportUntilAllFinished (items, state);
    }

    // Counts this run's jobs without the skipped ones: 5 to render with 1 failure gives "4 of 5
    // files rendered, 1 failed".
    std::cerr << items.size() - static_cast<size_t> (failures) << " of " << items.size() << " files rendered"
              << (failures > 0 ? ", " + juce::String (failures) + " failed" : juce::String()) << std::endl;

    juce::Array<juce::var> fileReports;

    for (const auto& outcome : state.outcomes)
        fileReports.add (outcome.report);

    for (const auto& item : selection.done)
        fileReports.add (skippedFileReport (item));

    // A manifest's jobs each have their own settings, which their entries give.
    records.commit (options.render, settings, fileReports, batch.manifest ? ReportedParameters::perFile : ReportedParameters::ofTheRun);
    // Skipped jobs are no failures, so a run that finds everything already rendered still writes
    // its records and returns true.
    return failures == 0;
}
