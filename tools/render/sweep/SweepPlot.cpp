/*
 * Turns a finished sweep into one image of four panels that share an x axis, the first varied
 * parameter. Each panel takes one figure from every entry, sorts the points into lines, one for
 * each combination of the other axes' values, and adds the input's figure as a level line to
 * compare with. Points are placed by an entry's position alone, so the entries must be in grid
 * order without gaps, and the grid needs at least one axis.
 */
#include "sweep/SweepPlot.h"

#include "plots/PlotAxes.h"
#include "Parameters.h"

namespace
{
    juce::Colour lineColour (size_t index)
    {
        const juce::Colour palette[] { PlotColours::blue, PlotColours::orange, PlotColours::green,
                                       PlotColours::red, PlotColours::purple, PlotColours::grey };
        constexpr auto paletteSize = std::size (palette);

        if (index < paletteSize)
            return palette[index];

        // Past the palette, evenly spread hues: lines of a large grid stay apart.
        return juce::Colour::fromHSV (static_cast<float> (index - paletteSize) * 0.618034f, 0.75f, 0.7f, 1.0f);
    }

    // Decides for the whole axis: a single value such as "Warm", or an empty one, makes every
    // value a mode placed by its position.
    bool isNumeric (const SweepAxis& axis)
    {
        for (const auto& value : axis.values)
            if (! value.trim().containsOnly ("0123456789+-.eE") || value.trim().isEmpty())
                return false;

        return true;
    }

    double xOf (const SweepAxis& axis, size_t coordinate)
    {
        return isNumeric (axis) ? axis.values[static_cast<int> (coordinate)].getDoubleValue() : static_cast<double> (coordinate);
    }

    PlotAxis xAxis (const SweepResults& results)
    {
        const auto& axis = results.grid.axes.front();
        const auto label = parameterAxisLabel (axis.id);

        if (isNumeric (axis))
        {
            std::vector<double> values;

            for (size_t i = 0; i < static_cast<size_t> (axis.values.size()); ++i)
                values.push_back (xOf (axis, i));

            // The grid's own ends, not rounded out: its lines meet the frame.
            return fittedAxis (label, values, false);
        }

        PlotAxis modes;
        modes.label = label;
        // A quarter of a step stays free at either end: three modes sit at 0, 1 and 2 on an axis
        // from -0.25 to 2.25.
        modes.minimum = -0.25;
        modes.maximum = static_cast<double> (axis.values.size()) - 0.75;

        for (int i = 0; i < axis.values.size(); ++i)
            modes.labelledTicks.push_back (i);

        // The function keeps its own copy of the names, because the returned axis may outlive the
        // results.
        modes.tickText = [names = axis.values] (double value) { return names[juce::roundToInt (value)]; };
        return modes;
    }

    // Which line an entry belongs to: its values of every axis after the first.
    size_t lineOf (const std::vector<size_t>& coordinates, const SweepGrid& grid)
    {
        size_t line = 0;

        for (size_t axis = 1; axis < grid.axes.size(); ++axis)
            line = line * static_cast<size_t> (grid.axes[axis].values.size()) + coordinates[axis];

        return line;
    }

    // Each value as the plug-in's window shows it: its text and unit ("Texture 0 %", "Texture 100.00 %").
    juce::String lineName (const SweepEntry& entry)
    {
        juce::StringArray parts;

        for (size_t axis = 1; axis < entry.varied.size(); ++axis)
        {
            const auto& id = entry.varied[axis].first;
            parts.add (parameterValueText (id, entry.parameters[juce::Identifier (id)].toString()));
        }

        return parts.joinIntoString (", ");
    }

    PlotPanel panelOf (const SweepResults& results, const juce::String& title, const juce::String& yLabel,
                       double (*figure) (const LoudnessFigures&), bool named)
    {
        const auto numLines = results.grid.size() / static_cast<size_t> (results.grid.axes.front().values.size());
        PlotPanel panel;
        panel.title = title;
        panel.x = xAxis (results);
        panel.series.resize (numLines);

        const auto numeric = isNumeric (results.grid.axes.front());
        std::vector<double> values;

        for (size_t index = 0; index < results.entries.size(); ++index)
        {
            const auto coordinates = results.grid.coordinatesOf (index);
            const auto line = lineOf (coordinates, results.grid);
            auto& series = panel.series[line];
            const auto value = figure (results.entries[index].output);
            // The first axis varies slowest, so walking the entries in grid order gives each line
            // its points in the order of that axis's values.
            series.points.push_back ({ xOf (results.grid.axes.front(), coordinates.front()), value });
            series.colour = lineColour (line);
            series.name = named ? lineName (results.entries[index]) : juce::String();
            values.push_back (value);
        }

        // Modes are not a continuum: dashes join the points only to show which go together.
        if (! numeric)
            for (auto& series : panel.series)
                series.style = PlotSeries::Style::dashed;

        const auto input = figure (results.inputFigures);
        const auto& x = panel.x;
        // Goes in after the loops that treat each series as a line of the grid. Its value joins
        // the others so that the y axis reaches it too.
        panel.series.push_back ({ "input", PlotColours::grey, { { x.minimum, input }, { x.maximum, input } }, PlotSeries::Style::dashed });
        values.push_back (input);

        panel.y = fittedAxis (yLabel, values);
        markCoincidingSeries (panel);
        panel.legendCorner = emptiestCorner (panel);
        return panel;
    }
}

std::vector<PlotPanel> sweepPanels (const SweepResults& results)
{
    // Names leave out the first axis, so with one parameter varied there is nothing to name. With
    // more, only the first panel names its lines.
    const auto named = results.grid.axes.size() > 1;

    return {
        panelOf (results, "Integrated loudness", "Loudness (LUFS)", [] (const LoudnessFigures& f) { return f.integratedLufs; }, named),
        panelOf (results, "True peak", "True peak (dBTP)", [] (const LoudnessFigures& f) { return f.truePeakDbtp; }, false),
        panelOf (results, "Peak-to-loudness ratio (true peak - loudness)", "PLR (LU)", peakToLoudness, false),
        panelOf (results, "Loudness range", "Loudness range (LU)", [] (const LoudnessFigures& f) { return f.rangeLu; }, false),
    };
}

juce::Image drawSweepPlot (const SweepResults& results)
{
    const auto& first = results.grid.axes.front();

    const auto input = results.inputFigures;
    const auto subheading = results.input.getFileName() + " (input: " + juce::String (input.integratedLufs, 1) + " LUFS, true peak "
                            + juce::String (input.truePeakDbtp, 1) + " dBTP, PLR " + juce::String (peakToLoudness (input), 1) + " LU), "
                            + juce::String (results.entries.size()) + " settings"
                            + (results.matchLoudness ? ", each matched to the input's loudness" : "") + "; EBU R128 by libebur128.";

    return drawFigure ("Sweep of " + juce::String (parameterFacts (first.id).name), subheading, sweepPanels (results), 1200, 820, 2);
}
