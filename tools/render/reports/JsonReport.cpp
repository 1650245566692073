/*
 * Turns render results into JSON values and writes the finished report. fileReport builds one
 * file's entry from the smaller objects for loudness, match, target and warnings, and
 * failedFileReport makes the short entry for a failure. The caller collects these entries, and
 * writeReport wraps them with the run's options and writes the text through the SafeOutputFile it
 * is given. Parameters are read back from a processor that has been given the settings, not from
 * the text the user typed.
 */
#include "reports/JsonReport.h"

#include "Parameters.h"
#include "reports/SummaryLine.h"

namespace
{
    // JSON has no NaN or infinity, so those become an empty var, which is written as null.
    juce::var number (double value)
    {
        return std::isfinite (value) ? juce::var (value) : juce::var();
    }

    // Without --match-loudness the entry is null, but its key stays in the report.
    juce::var matchOf (const RenderResult& rendered)
    {
        if (! rendered.match)
            return {};

        // The raw pointer is reference-counted once it is turned into the returned var, so nothing
        // here deletes it.
        auto* object = new juce::DynamicObject();
        object->setProperty ("gain_db", number (rendered.match->gainDecibels));
        // The linear factor put on the samples, next to the same entry's gain in decibels.
        object->setProperty ("gain_factor", static_cast<double> (rendered.gainApplied));
        object->setProperty ("true_peak_dbtp", number (rendered.match->truePeakDbtp));
        return object;
    }

    juce::var targetOf (const RenderResult& rendered)
    {
        if (! rendered.target)
            return {};

        auto* object = new juce::DynamicObject();
        object->setProperty ("target_lufs", rendered.target->targetLufs);
        object->setProperty ("output_db", rendered.target->outputDecibels);
        // Given for each file because the search may settle on a different Output for each;
        // rendered.settings already includes it.
        object->setProperty ("parameters", parametersOf (rendered.settings));
        return object;
    }

    // An empty list gives an empty JSON array, not null.
    juce::var textsOf (const juce::StringArray& lines)
    {
        juce::Array<juce::var> texts;

        for (const auto& line : lines)
            texts.add (line);

        return texts;
    }
}

juce::var loudnessOf (const LoudnessFigures& figures)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("integrated_lufs", number (figures.integratedLufs));
    object->setProperty ("range_lu", number (figures.rangeLu));
    object->setProperty ("true_peak_dbtp", number (figures.truePeakDbtp));
    object->setProperty ("sample_peak_dbfs", number (figures.samplePeakDbfs));
    return object;
}

juce::var parametersOf (const PluginSettings& settings)
{
    // The processor exists just for this call: the settings are applied to it, then each parameter
    // is asked for its text.
    HalvekAudioProcessor processor;
    applySettings (processor, settings);
    auto* object = new juce::DynamicObject();

    for (const auto* id : parameterIDs)
        if (auto* parameter = processor.valueTreeState.getParameter (*id))
            object->setProperty (*id, parameter->getCurrentValueAsText());

    return object;
}

// loudness_match and loudness_target are present even when unused, as null, so each rendered file
// has the same keys.
juce::var fileReport (const RenderResult& rendered)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("input", rendered.input.getFullPathName());
    object->setProperty ("output", rendered.output.getFullPathName());
    object->setProperty ("sample_rate", rendered.sampleRate);
    object->setProperty ("channels", rendered.numChannels);
    object->setProperty ("frames", rendered.report.length);
    object->setProperty ("sample_format", describe (rendered.outputFormat));
    object->setProperty ("latency_removed_samples", rendered.report.latencyRemoved);
    object->setProperty ("render_seconds", rendered.seconds);
    object->setProperty ("channel_weighting", channelWeighting (rendered.numChannels));
    object->setProperty ("input_loudness", loudnessOf (rendered.report.input));
    object->setProperty ("output_loudness", loudnessOf (rendered.report.output));
    object->setProperty ("loudness_match", matchOf (rendered));
    object->setProperty ("loudness_target", targetOf (rendered));
    object->setProperty ("warnings", textsOf (renderWarnings (rendered)));
    return object;
}

// A failed file is told from a rendered one by its "error" key, which fileReport does not set.
juce::var failedFileReport (const juce::File& input, const juce::String& reason)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("input", input.getFullPathName());
    object->setProperty ("error", reason);
    return object;
}

void writeReport (SafeOutputFile& reportFile, const RenderOptions& render, const PluginSettings& settings,
                  const juce::Array<juce::var>& files, ReportedParameters parameters)
{
    auto* report = new juce::DynamicObject();
    report->setProperty ("program", "corvane-render");

    // With perFile the key is left out here.
    if (parameters == ReportedParameters::ofTheRun)
        report->setProperty ("parameters", parametersOf (settings));

    report->setProperty ("block_size", render.blockSize);
    report->setProperty ("match_loudness", render.matchLoudness);

    // The ceiling is reported when matching or a target is in use; otherwise the key is missing.
    if (render.matchLoudness || render.targetLufs)
        report->setProperty ("ceiling_dbtp", render.ceilingDbtp);

    report->setProperty ("files", files);

    // The var takes ownership of the report object. The text is spread over several lines, with up
    // to 17 decimal places for numbers.
    const auto text = juce::JSON::toString (juce::var (report), false, 17) + "\n";
    // The length is in bytes, not characters: an "é" in a path is one character but two bytes in
    // UTF-8.
    reportFile.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
