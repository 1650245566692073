#include "sweep/SweepRender.h"

#include "files/AudioInput.h"
#include "terminal/Failures.h"
#include "offline/OfflineRender.h"
#include "files/OutputFormat.h"
#include "plots/PlotCanvas.h"
#include "terminal/ProgressBar.h"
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
    static_assert (SweepGrid::largest + 3 <= SignalCleanup::maxTemporaryFiles);

    // A render's name: its varied settings, in characters every file system takes.
    juce::String audioFileName (const SweepEntry& entry, const juce::File& input)
    {
        juce::StringArray parts;

        for (const auto& [id, value] : entry.varied)
        {
            auto safe = value.trim();

            for (int i = 0; i < safe.length(); ++i)
                if (! juce::CharacterFunctions::isLetterOrDigit (safe[i]) && ! juce::String (".+-").containsChar (safe[i]))
                    safe = safe.replaceSection (i, 1, "-");

            parts.add (id + "=" + safe);
        }

        return parts.joinIntoString ("_") + (findOutputFormat (input) != nullptr ? input.getFileExtension() : juce::String (".wav"));
    }

    struct SettingRender
    {
        PluginSettings settings;
        SweepEntry entry;
        RenderMeasurements report;
        juce::StringArray warnings;
        std::unique_ptr<SafeOutputFile> pendingAudio; // with --keep-audio
        juce::String failure;
        std::atomic<double> progress { 0.0 };
    };

    void render (const SweepOptions& sweep, SettingRender& setting)
    {
        try
        {
            const auto progress = [&] (double fraction) { setting.progress.store (fraction); };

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

        setting.progress.store (1.0);
    }

    juce::String describe (const SweepEntry& entry)
    {
        juce::StringArray settings;

        for (const auto& [id, value] : entry.varied)
            settings.add (id + "=" + value);

        return settings.joinIntoString (" ");
    }

    // The three result files, opened before anything renders so that one that exists without
    // --force stops the sweep at once.
    struct ResultFiles
    {
        ResultFiles (const juce::File& directory, bool force)
            : json (directory.getChildFile ("sweep.json"), force),
              table (directory.getChildFile ("sweep.tsv"), force),
              plot (directory.getChildFile ("sweep.png"), force)
        {
        }

        SafeOutputFile json, table, plot;
    };

    // As a single render warns, on stderr; a warning every setting has (a silent input, say) once.
    void printWarnings (const std::vector<std::unique_ptr<SettingRender>>& settings)
    {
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
        const auto wanted = sweep.jobs > 0 ? sweep.jobs : juce::SystemStats::getNumCpus();
        std::atomic<size_t> finished { 0 }; // outlives the pool, which waits for its jobs
        juce::ThreadPool pool (juce::jlimit (1, juce::jmin (maxRenderJobs, static_cast<int> (settings.size())), wanted));

        for (auto& setting : settings)
            pool.addJob ([&, current = setting.get()]
            {
                render (sweep, *current);
                ++finished;
            });

        ProgressBar progressBar;

        while (finished.load() < settings.size())
        {
            juce::Thread::sleep (100);
            double sum = 0.0;

            for (const auto& setting : settings)
                sum += setting->progress.load();

            progressBar.show (sum / static_cast<double> (settings.size()));
        }
    }
}

void runSweep (const SweepOptions& sweep)
{
    if (! sweep.outputDirectory.isDirectory())
        throw RenderFailure ("the sweep's folder " + sweep.outputDirectory.getFullPathName() + " does not exist");

    SweepResults results;
    results.grid = parseSweepGrid (sweep.varied);
    results.input = sweep.input;
    results.matchLoudness = sweep.render.matchLoudness;

    const auto fixed = checkSettings (sweep.render.settings);
    ResultFiles resultFiles (sweep.outputDirectory, sweep.force);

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

        for (const auto& value : results.grid.settingsAt (index))
            setting.settings.values.push_back (value);

        setting.entry.varied = results.grid.settingsAt (index);
        setting.entry.parameters = parametersOf (setting.settings);

        if (sweep.keepAudio)
            setting.entry.audioFile = audioFileName (setting.entry, sweep.input);
    }

    renderAll (sweep, settings);

    for (auto& setting : settings)
    {
        if (setting->failure.isNotEmpty())
            throw RenderFailure (describe (setting->entry) + ": " + setting->failure);

        setting->entry.output = setting->report.output;
        results.entries.push_back (setting->entry);
    }

    results.inputFigures = settings.front()->report.input;
    printWarnings (settings);

    const auto json = sweepJson (results), table = sweepTable (results);
    resultFiles.json.write (json.toRawUTF8(), json.getNumBytesAsUTF8());
    resultFiles.table.write (table.toRawUTF8(), table.getNumBytesAsUTF8());
    resultFiles.plot.write (pngBytes (drawSweepPlot (results)));

    SignalCleanup::holdUntilExit();

    for (auto& setting : settings)
        if (setting->pendingAudio)
            setting->pendingAudio->commit();

    for (auto* file : { &resultFiles.json, &resultFiles.table, &resultFiles.plot })
        file->commit();

    for (const auto* name : { "sweep.json", "sweep.tsv", "sweep.png" })
        std::cout << sweep.outputDirectory.getChildFile (name).getFullPathName() << std::endl;

    std::cerr << results.entries.size() << " settings rendered" << std::endl;
}
