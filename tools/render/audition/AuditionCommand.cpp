#include "audition/AuditionCommand.h"

#include "audition/AuditionVersions.h"
#include "audition/ExcerptAudio.h"
#include "audition/PageFiles.h"
#include "files/OutputFolder.h"
#include "loudness/LoudnessMatch.h"
#include "reports/JsonReport.h"
#include "sweep/SweepResults.h"
#include "terminal/ParallelJobs.h"
#include "terminal/Failures.h"

#include <iostream>

namespace
{
    // Every page file waits as a temporary file: one audio script per version and the original's,
    // and the page, its script, style and data.
    static_assert (maxAuditionVersions + 1 + 4 <= SignalCleanup::maxTemporaryFiles);

    // What the page shows of one version once it is revealed.
    struct PageVersion
    {
        const AuditionVersion* version = nullptr; // none for the original
        CutExcerpt cut;
        double gainDecibels = 0.0;
        PlayedExcerpt played;
        juce::String failure;
    };

    juce::var spectrumDifference (const std::vector<juce::Point<double>>& spectrum, const std::vector<juce::Point<double>>& original)
    {
        juce::Array<juce::var> levels;

        for (size_t i = 0; i < spectrum.size(); ++i)
            levels.add (std::round ((spectrum[i].y - original[i].y) * 100.0) / 100.0);

        return levels;
    }

    juce::var versionData (const AuditionOptions& options, const PageVersion& page, const PageVersion& original, size_t index)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("audio", PageFiles::audioScriptName (index));
        object->setProperty ("excerpt", figuresOf (page.played.figures));
        object->setProperty ("clipped", page.played.figures.samplePeakDbfs > 0.0);

        if (page.version == nullptr)
        {
            object->setProperty ("name", "original");
            object->setProperty ("kind", "original");
            return object;
        }

        const auto& version = *page.version;
        object->setProperty ("name", version.name);
        object->setProperty ("kind", version.kind);
        object->setProperty ("parameters", parametersOf (version.settings));
        object->setProperty ("command", renderCommand (options, version));
        const auto state = stateBlock (version.settings);
        object->setProperty ("state", juce::Base64::toBase64 (state.getData(), state.getSize()));
        object->setProperty ("gain_db", page.gainDecibels);
        object->setProperty ("gain", static_cast<double> (page.played.gain));
        object->setProperty ("render", figuresOf (*page.cut.render));
        object->setProperty ("spectrum_difference", spectrumDifference (page.played.spectrum, original.played.spectrum));
        return object;
    }

    juce::var pageData (const AuditionOptions& options, const InputSurvey& survey, const Excerpt& excerpt, const std::vector<PageVersion>& pages)
    {
        const auto rate = survey.sampleRate;
        auto* range = new juce::DynamicObject();
        range->setProperty ("start_frame", excerpt.start);
        range->setProperty ("frames", excerpt.length);
        range->setProperty ("start_s", static_cast<double> (excerpt.start) / rate);
        range->setProperty ("length_s", static_cast<double> (excerpt.length) / rate);
        range->setProperty ("chosen", options.excerpt.kind == ExcerptRequest::Kind::span ? "given"
                                      : excerpt.length == survey.length                   ? "whole file"
                                                                                           : "loudest");

        juce::Array<juce::var> frequencies, versions;

        for (const auto& point : pages.front().played.spectrum)
            frequencies.add (std::round (point.x * 10.0) / 10.0);

        for (size_t index = 0; index < pages.size(); ++index)
            versions.add (versionData (options, pages[index], pages.front(), index));

        auto* data = new juce::DynamicObject();
        data->setProperty ("program", "corvane-render audition");
        data->setProperty ("input", options.input.getFileName());
        data->setProperty ("sample_rate", rate);
        data->setProperty ("channels", survey.numChannels);
        data->setProperty ("bits", pageSampleFormat (survey.sampleFormat).bits);
        data->setProperty ("input_length_s", static_cast<double> (survey.length) / rate);
        data->setProperty ("excerpt", range);
        data->setProperty ("matched", options.render.matchLoudness);
        data->setProperty ("frequencies", frequencies);
        data->setProperty ("versions", versions);
        return data;
    }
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

            if (options.render.matchLoudness)
                page.gainDecibels = matchLoudness (pages.front().cut.excerpt, page.cut.excerpt).gainDecibels;

            page.played = playExcerpt (page.cut, page.gainDecibels, survey, folder);
        }
        catch (const std::exception& error)
        {
            page.failure = error.what();
        }
    });

    for (size_t index = 0; index < pages.size(); ++index)
    {
        if (pages[index].failure.isNotEmpty())
            throw RenderFailure (pages[index].version->name + ": " + pages[index].failure);

        files.writeAudio (index, pages[index].played.flac.get());
    }

    files.writePage (pageData (options, survey, excerpt, pages));
    files.commit();

    std::cout << files.indexFile().getFullPathName() << std::endl;
    std::cerr << versions.size() << (versions.size() == 1 ? " version" : " versions") << " and the original, " << juce::String (static_cast<double> (excerpt.length) / survey.sampleRate, 1)
              << " s from " << juce::String (static_cast<double> (excerpt.start) / survey.sampleRate, 1) << " s" << std::endl;
}
