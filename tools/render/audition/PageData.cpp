/*
 * Gathers what the page shows into one JSON object: the input, the excerpt, the parameter names
 * and an entry for each version. pageData passes versionData the position of a page, which names
 * its audio script, and the first page, which is the reference for spectra. The original must
 * therefore come first, and the pages must have been cut and played before, because their figures,
 * gains and spectra are taken over from there. Raw DynamicObject pointers become owned once they
 * are put into a var.
 */
#include "audition/PageData.h"

#include "Parameters.h"
#include "audition/PageFiles.h"
#include "reports/JsonReport.h"
#include "sweep/SweepResults.h"

namespace
{
    // null when nothing clips.
    juce::var clippedOf (const ClippedSamples& clipped)
    {
        // An empty var is written as null. Leaving here also keeps the division below from a total
        // of 0.
        if (clipped.samples == 0)
            return {};

        auto* object = new juce::DynamicObject();
        object->setProperty ("samples", clipped.samples);
        // A share of the samples in all channels: 50 of 2000 is 0.025. The peak is taken before
        // clipping, so it lies above 0 dBFS: 1.26 is about 2 dB.
        object->setProperty ("fraction", static_cast<double> (clipped.samples) / static_cast<double> (clipped.total));
        object->setProperty ("peak_dbfs", juce::Decibels::gainToDecibels (static_cast<double> (clipped.peak)));
        return object;
    }

    // The names and units the plug-in's window shows, in host order.
    juce::var parameterNames()
    {
        juce::Array<juce::var> facts;

        for (const auto& row : parameterTable)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", row.id);
            object->setProperty ("name", row.name);
            object->setProperty ("unit", row.unit);
            facts.add (object);
        }

        return facts;
    }

    // The commands give the input and the state files by their full paths, so that they run from
    // anywhere: the page says so, as it may be shared.
    juce::var embeddedPaths (const AuditionOptions& options)
    {
        // The input leads. A state file given twice makes two versions but is listed once.
        juce::Array<juce::var> paths { options.input.getFullPathName() };

        for (const auto& state : options.states)
            paths.addIfNotAlreadyThere (state.getFullPathName());

        return paths;
    }

    // Version minus original in decibels, point by point, to two decimals: -31.237 against -34.5
    // gives 3.26. Both spectra must have the same frequencies in the same order, which holds
    // because they come from excerpts of the same length and sample rate.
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
        // The index has to be the number PageFiles::writeAudio was given for this version, or the
        // page would play another version's audio under this name.
        object->setProperty ("audio", PageFiles::audioScriptName (index));
        object->setProperty ("excerpt", figuresOf (page.played.figures));
        object->setProperty ("clipped", clippedOf (page.played.clipped));
        // Dereferenced without a test: cutOriginal and cutRender both fill in render.
        object->setProperty ("render", figuresOf (*page.cut.render));

        // The original has no settings, so its entry ends here, without parameters, command,
        // state, gain or spectrum difference.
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
        // The state is binary, and JSON holds only text, hence the base64.
        const auto state = stateBlock (version.settings);
        object->setProperty ("state", juce::Base64::toBase64 (state.getData(), state.getSize()));
        // The gain in decibels as it was asked for, then the linear factor the samples were
        // multiplied by: 6 dB is about 1.995.
        object->setProperty ("gain_db", page.gainDecibels);
        object->setProperty ("gain", static_cast<double> (page.played.gain));
        object->setProperty ("spectrum_difference", spectrumDifference (page.played.spectrum, original.played.spectrum));
        return object;
    }
}

juce::var pageData (const AuditionOptions& options, const InputSurvey& survey, const Excerpt& excerpt, const std::vector<PageVersion>& pages)
{
    const auto rate = survey.sampleRate;
    auto* range = new juce::DynamicObject();
    range->setProperty ("start_frame", excerpt.start);
    range->setProperty ("frames", excerpt.length);
    range->setProperty ("start_s", static_cast<double> (excerpt.start) / rate);
    range->setProperty ("length_s", static_cast<double> (excerpt.length) / rate);
    // The order of the tests matters. A given span that happens to cover the input is still
    // "given", while a request for the loudest part of a 20 s input reports "whole file", because
    // no search took place.
    range->setProperty ("chosen", options.excerpt.kind == ExcerptRequest::Kind::span ? "given"
                                  : excerpt.length == survey.length                   ? "whole file"
                                                                                       : "loudest");

    juce::Array<juce::var> frequencies, versions;

    // Sent once for all versions, as they share the original's frequencies; spectrum_difference
    // has one value for each of these. Needs at least one page. Rounded to 0.1 Hz, so 1234.56
    // becomes 1234.6.
    for (const auto& point : pages.front().played.spectrum)
        frequencies.add (std::round (point.x * 10.0) / 10.0);

    for (size_t index = 0; index < pages.size(); ++index)
        versions.add (versionData (options, pages[index], pages.front(), index));

    auto* data = new juce::DynamicObject();
    data->setProperty ("program", "corvane-render audition");
    data->setProperty ("input", options.input.getFileName());
    data->setProperty ("sample_rate", rate);
    data->setProperty ("channels", survey.numChannels);
    // The depth of the page's FLAC files, which can differ from the input's: a 32-bit float input
    // shows 24.
    data->setProperty ("bits", pageSampleFormat (survey.sampleFormat).bits);
    data->setProperty ("input_length_s", static_cast<double> (survey.length) / rate);
    data->setProperty ("excerpt", range);
    data->setProperty ("matched", options.render.matchLoudness);
    data->setProperty ("frequencies", frequencies);
    data->setProperty ("parameters", parameterNames());
    data->setProperty ("paths", embeddedPaths (options));
    data->setProperty ("versions", versions);
    return data;
}
