/*
 * Renders one input at every point of a grid of parameter values and writes the measurements as
 * JSON, a table and a plot. runSweep first settles what can fail early: the grid, the settings,
 * the result files and the input. It then fills one SettingRender per grid point and hands them to
 * worker threads, each of which touches only its own, so they need no lock. Once all have ended,
 * the results are gathered in grid order and written, and only then are files committed.
 */
#include "sweep/SweepRender.h"

#include "files/AudioInput.h"
#include "terminal/Failures.h"
#include "offline/OfflineRender.h"
#include "files/OutputFolder.h"
#include "files/OutputFormat.h"
#include "files/RegularFiles.h"
#include "plots/PlotCanvas.h"
#include "terminal/ParallelJobs.h"
#include "render/RenderCommand.h"
#include "files/RawNames.h"
#include "reports/JsonReport.h"
#include "reports/SummaryLine.h"
#include "sweep/SweepPlot.h"
#include "sweep/SweepResults.h"

#include <atomic>
#include <iostream>

namespace
{
    // One temporary file for each kept render of the largest grid and three for the result files:
    // 256 + 3 = 259 at once.
    static_assert (SweepGrid::largest + 3 <= SignalCleanup::maxTemporaryFiles);

    // A render's name: its varied settings, in characters every file system takes.
    juce::String audioFileName (const SweepEntry& entry, const juce::File& input)
    {
        juce::StringArray parts;

        for (const auto& [id, value] : entry.varied)
        {
            auto safe = value.trim();

            // Each character is swapped for exactly one other, so the length and the index stay
            // right. "Warm/Hot" becomes "Warm-Hot", while "-6.5" stays as it is.
            for (int i = 0; i < safe.length(); ++i)
                if (! juce::CharacterFunctions::isLetterOrDigit (safe[i]) && ! juce::String (".+-").containsChar (safe[i]))
                    safe = safe.replaceSection (i, 1, "-");

            parts.add (id + "=" + safe);
        }

        // The input's extension is kept only where it names a format that can be written.
        return parts.joinIntoString ("_") + (findOutputFormat (input) != nullptr ? input.getFileExtension() : juce::String (".wav"));
    }

    // runSweep fills the settings and the entry before the threads start; the worker fills the
    // rest, which runSweep reads after all jobs have ended.
    struct SettingRender
    {
        PluginSettings settings;
        SweepEntry entry;
        RenderMeasurements report;
        juce::StringArray warnings;
        std::unique_ptr<SafeOutputFile> pendingAudio; // with --keep-audio
        // Empty when the render succeeded.
        juce::String failure;
    };

    // Runs on a worker thread, where a thrown error would not reach runSweep, so a std::exception
    // is kept as its message for runSweep to throw again after the last job.
    void render (const SweepOptions& sweep, SettingRender& setting, std::atomic<double>& done)
    {
        try
        {
            const auto progress = [&] (double fraction) { done.store (fraction); };

            // Without --keep-audio, the figures of the file it would keep.
            const RenderFiles files { sweep.input, sweep.outputDirectory.getChildFile (setting.entry.audioFile), {} };
            auto rendered = sweep.keepAudio ? renderFile (sweep.render, files, sweep.force, setting.settings, progress)
                                            : measureRender (sweep.render, sweep.input, sweep.outputDirectory, setting.settings, progress);
            setting.report = rendered.report;
            setting.warnings = renderWarnings (rendered);
            setting.pendingAudio = std::move (rendered.pendingOutput);
        }
        catch (const std::exception& error)
        {
            setting.failure = error.what();
        }
    }

    juce::String describe (const SweepEntry& entry)
    {
        juce::StringArray settings;

        for (const auto& [id, value] : entry.varied)
            settings.add (id + "=" + value);

        return settings.joinIntoString (" ");
    }

    constexpr const char* resultNames[] { "sweep.json", "sweep.tsv", "sweep.png" };

    // The three result files, opened before anything renders so that one that exists without
    // --force stops the sweep at once, and never over a file the sweep reads.
    struct ResultFiles
    {
        ResultFiles (const SweepOptions& sweep)
            : json (checked (sweep, resultNames[0]), sweep.force),
              table (checked (sweep, resultNames[1]), sweep.force),
              plot (checked (sweep, resultNames[2]), sweep.force)
        {
        }

        static juce::File checked (const SweepOptions& sweep, const char* name)
        {
            const auto file = sweep.outputDirectory.getChildFile (name);
            const auto& stateFile = sweep.render.settings.stateFile;

            if (isSameFile (file, sweep.input) || (stateFile && isSameFile (file, *stateFile)))
                throw RenderFailure (file.getFullPathName() + " is a file the sweep reads; write somewhere else");

            return file;
        }

        SafeOutputFile json, table, plot;
    };

    // As a single render warns, on stderr; a warning every setting has (a silent input, say) once.
    void printWarnings (const std::vector<std::unique_ptr<SettingRender>>& settings)
    {
        // Starts from the first setting's warnings and drops each one that another setting lacks.
        // With three settings, a warning that two of them have is printed twice, each time behind
        // its setting; with one setting, all are shared and none gets a prefix.
        juce::StringArray shared = settings.front()->warnings;

        for (const auto& setting : settings)
            shared.strings.removeIf ([&] (const juce::String& warning) { return ! setting->warnings.contains (warning); });

        for (const auto& warning : shared)
            std::cerr << "warning: " << rawBytesOf (warning) << std::endl;

        for (const auto& setting : settings)
            for (const auto& warning : setting->warnings)
                if (! shared.contains (warning))
                    std::cerr << "warning: " << rawBytesOf (describe (setting->entry) + ": " + warning) << std::endl;
    }

    void renderAll (const SweepOptions& sweep, std::vector<std::unique_ptr<SettingRender>>& settings)
    {
        runJobsWithProgress (settings.size(), sweep.jobs, maxRenderJobs,
                             [&] (size_t index, std::atomic<double>& progress) { render (sweep, *settings[index], progress); });
    }
}

void runSweep (const SweepOptions& sweep)
{
    SweepResults results;
    results.grid = parseSweepGrid (sweep.varied);
    results.input = sweep.input;
    results.matchLoudness = sweep.render.matchLoudness;

    const auto fixed = checkSettings (sweep.render.settings);
    const OutputFolder folder (sweep.outputDirectory);
    ResultFiles resultFiles (sweep);

    {
        // Read once up front: an input that cannot be read is one error, not one per setting.
        AudioInput input (sweep.input);
        results.sampleRate = input.getSampleRate();
        results.numChannels = input.getNumChannels();
    }

    std::vector<std::unique_ptr<SettingRender>> settings;

    for (size_t index = 0; index < results.grid.size(); ++index)
    {
        auto& setting = *settings.emplace_back (std::make_unique<SettingRender>());
        setting.settings = fixed;

        // Added after the fixed values, so that a varied one overrides a --set of the same
        // parameter.
        for (const auto& value : results.grid.settingsAt (index))
            setting.settings.values.push_back (value);

        setting.entry.varied = results.grid.settingsAt (index);
        setting.entry.parameters = parametersOf (setting.settings);

        if (sweep.keepAudio)
            setting.entry.audioFile = audioFileName (setting.entry, sweep.input);
    }

    renderAll (sweep, settings);

    // Walks in grid order, so the failure reported is the first in the grid, not the first in
    // time. Nothing has been committed yet, so throwing here moves no file into place.
    for (auto& setting : settings)
    {
        if (setting->failure.isNotEmpty())
            throw RenderFailure (describe (setting->entry) + ": " + setting->failure);

        setting->entry.output = setting->report.output;
        results.entries.push_back (setting->entry);
    }

    // Every setting rendered the same input, so the first one's figures of it stand for all.
    results.inputFigures = settings.front()->report.input;
    printWarnings (settings);

    const auto json = sweepJson (results), table = sweepTable (results);
    resultFiles.json.write (json.toRawUTF8(), json.getNumBytesAsUTF8());
    resultFiles.table.write (table.toRawUTF8(), table.getNumBytesAsUTF8());
    resultFiles.plot.write (pngBytes (drawSweepPlot (results)));

    // Rendering, drawing and writing are done by now; what follows only moves files into place and
    // reports.
    SignalCleanup::holdUntilExit();

    // The renders go first, so that the result files appear after the audio they name.
    for (auto& setting : settings)
        if (setting->pendingAudio)
            setting->pendingAudio->commit();

    for (auto* file : { &resultFiles.json, &resultFiles.table, &resultFiles.plot })
        file->commit();

    // Paths go to stdout and the count to stderr, so a script can read the paths by themselves.
    for (const auto* name : resultNames)
        std::cout << sweep.outputDirectory.getChildFile (name).getFullPathName() << std::endl;

    std::cerr << results.entries.size() << " settings rendered" << std::endl;
}
