/*
 * Formats the results of a sweep as JSON for scripts or as a tab-separated table. Both walk the
 * same entries and the same list of figures, and both give each figure as measured and as its
 * change from the input. The JSON turns figures that are not finite into null, where the table
 * uses words. Each function returns the text and leaves writing it to the caller.
 */
#include "sweep/SweepResults.h"

#include "reports/JsonReport.h"

namespace
{
    // A figure as a table cell: two decimals, "-inf" for silence, "unmeasurable" where there is none.
    juce::String cell (double value)
    {
        // Tested first because NaN would fail the comparison below and be formatted as a number.
        if (std::isnan (value))
            return "unmeasurable";

        return value < -199.0 ? juce::String ("-inf") : juce::String (value, 2);
    }

    // Ties a figure's name to the function that reads it, so that headings, cells and changes
    // cannot fall out of step.
    struct Figure
    {
        const char* name;
        double (*of) (const LoudnessFigures&);
    };

    // The order here is the order of the table's columns. An entry added here gets its columns in
    // the table and its key under "change", but figuresOf builds its object separately.
    const Figure figures[] {
        { "integrated_lufs", [] (const LoudnessFigures& f) { return f.integratedLufs; } },
        { "range_lu", [] (const LoudnessFigures& f) { return f.rangeLu; } },
        { "true_peak_dbtp", [] (const LoudnessFigures& f) { return f.truePeakDbtp; } },
        { "sample_peak_dbfs", [] (const LoudnessFigures& f) { return f.samplePeakDbfs; } },
        { "peak_to_loudness_lu", peakToLoudness },
    };

    juce::var numberOrNull (double value)
    {
        return std::isfinite (value) ? juce::var (value) : juce::var();
    }

    // Output minus input: -20 LUFS going to -14 is a change of 6. If either figure is not finite,
    // the change is null.
    juce::var changesOf (const LoudnessFigures& output, const LoudnessFigures& input)
    {
        auto* object = new juce::DynamicObject();

        for (const auto& figure : figures)
            object->setProperty (figure.name, numberOrNull (figure.of (output) - figure.of (input)));

        return object;
    }
}

juce::var figuresOf (const LoudnessFigures& measured)
{
    auto object = loudnessOf (measured);
    // The var shares its object by reference, so a property set through the pointer shows up in
    // the var returned.
    object.getDynamicObject()->setProperty ("peak_to_loudness_lu", numberOrNull (peakToLoudness (measured)));
    return object;
}

juce::String sweepJson (const SweepResults& results)
{
    juce::Array<juce::var> entries;

    for (const auto& entry : results.entries)
    {
        auto* varied = new juce::DynamicObject();

        // Takes the value from the entry's parameters, not from the pair itself, so "varied" and
        // "parameters" agree.
        for (const auto& [id, value] : entry.varied)
            varied->setProperty (id, entry.parameters[juce::Identifier (id)]);

        auto* object = new juce::DynamicObject();
        object->setProperty ("varied", varied);
        object->setProperty ("parameters", entry.parameters);
        object->setProperty ("output_loudness", figuresOf (entry.output));
        object->setProperty ("change", changesOf (entry.output, results.inputFigures));

        // The key is present only for an entry that names an audio file.
        if (entry.audioFile.isNotEmpty())
            object->setProperty ("file", entry.audioFile);

        entries.add (object);
    }

    auto* sweep = new juce::DynamicObject();
    sweep->setProperty ("program", "corvane-render sweep");
    sweep->setProperty ("input", results.input.getFullPathName());
    sweep->setProperty ("sample_rate", results.sampleRate);
    sweep->setProperty ("channels", results.numChannels);
    sweep->setProperty ("channel_weighting", channelWeighting (results.numChannels));
    sweep->setProperty ("input_loudness", figuresOf (results.inputFigures));
    sweep->setProperty ("match_loudness", results.matchLoudness);
    sweep->setProperty ("settings", entries);
    return juce::JSON::toString (juce::var (sweep), false, 17) + "\n";
}

// One heading line, then one line per entry: the varied parameters, the figures, and their
// changes. Two axes make 2 + 5 + 5 = 12 columns.
juce::String sweepTable (const SweepResults& results)
{
    juce::StringArray header;

    // Headings follow the grid's axes while the cells below follow entry.varied, so the columns
    // match only if both have the same order, as settingsAt gives it.
    for (const auto& axis : results.grid.axes)
        header.add (axis.id);

    for (const auto& figure : figures)
        header.add (figure.name);

    for (const auto& figure : figures)
        header.add (juce::String ("change_") + figure.name);

    juce::String table = header.joinIntoString ("\t") + "\n";

    for (const auto& entry : results.entries)
    {
        juce::StringArray row;

        for (const auto& [id, value] : entry.varied)
            row.add (entry.parameters[juce::Identifier (id)].toString());

        for (const auto& figure : figures)
            row.add (cell (figure.of (entry.output)));

        // Where input and output are both minus infinity, the difference is NaN and the cell reads
        // "unmeasurable".
        for (const auto& figure : figures)
            row.add (cell (figure.of (entry.output) - figure.of (results.inputFigures)));

        table << row.joinIntoString ("\t") << "\n";
    }

    return table;
}
