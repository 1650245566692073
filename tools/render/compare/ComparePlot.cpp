/*
 * Lays out the comparison as four panels: both spectra, their difference, both loudness curves and
 * a table of figures. Each helper turns the two analyses into one PlotPanel, and drawComparePlot
 * puts them into a figure. The two analyses must share a sample rate, since the spectra are paired
 * by index and drawn over one frequency axis.
 */
#include "compare/ComparePlot.h"

#include "plots/PlotAxes.h"

namespace
{
    // Values below -199 read "-inf", which covers both a true minus infinity and a floor of -200
    // dB. NaN has to be tested first, since it fails every comparison and would be printed as a
    // number.
    juce::String figureText (double value, const char* unit)
    {
        if (std::isnan (value))
            return "unmeasurable";

        return (value < -199.0 ? juce::String ("-inf") : juce::String (value, 1)) + " " + unit;
    }

    std::vector<double> levelsOf (const std::vector<juce::Point<double>>& points)
    {
        std::vector<double> levels;

        for (const auto& point : points)
            levels.push_back (point.y);

        return levels;
    }

    // A y axis fitted to the data, but never spanning more than the range below its top.
    PlotAxis levelAxis (const juce::String& label, std::vector<double> levels, double deepest)
    {
        const auto top = levels.empty() ? 0.0 : *std::max_element (levels.begin(), levels.end());

        // The levels are a copy, so raising them affects only the axis and not the curves. With
        // the loudest at -20 and deepest at 90, a silent band at -200 counts as -110 and does not
        // squash the rest.
        for (auto& level : levels)
            level = std::max (level, top - deepest);

        return fittedAxis (label, levels);
    }

    // A and B over the same axis, the levels shown down to deepest below the loudest.
    PlotPanel bothOver (const juce::String& title, const PlotAxis& x, const std::vector<juce::Point<double>>& a,
                        const std::vector<juce::Point<double>>& b, const juce::String& yLabel, double deepest)
    {
        PlotPanel panel;
        panel.title = title;
        panel.x = x;
        panel.series = { { "A", PlotColours::blue, a }, { "B", PlotColours::orange, b } };

        // Levels of both files are pooled, so the louder one sets the top and the curves can be
        // read against each other.
        auto levels = levelsOf (a);
        const auto more = levelsOf (b);
        levels.insert (levels.end(), more.begin(), more.end());
        panel.y = levelAxis (yLabel, levels, deepest);
        // Needs the series in place, and the legend corner is picked last, once the curves and
        // both axes are known.
        markCoincidingSeries (panel);
        panel.legendCorner = emptiestCorner (panel);
        return panel;
    }

    PlotPanel difference (const AudioAnalysis& a, const AudioAnalysis& b, const PlotAxis& frequencies)
    {
        PlotPanel panel;
        panel.title = "Spectrum difference, B - A";
        panel.x = frequencies;

        PlotSeries line { "B - A", PlotColours::purple, {} };

        // Pairs the points by index and takes the frequency from A, so B must have at least as
        // many points, at the same frequencies.
        for (size_t i = 0; i < a.spectrum.size(); ++i)
            line.points.push_back ({ a.spectrum[i].x, b.spectrum[i].y - a.spectrum[i].y });

        // Read from the line before it is moved into the panel below.
        auto levels = levelsOf (line.points);
        // Zero joins the levels so that the axis takes in the dashed reference line even when B is
        // louder or quieter throughout.
        levels.push_back (0.0);
        panel.y = fittedAxis ("Difference (dB)", levels);
        panel.series = { { "", PlotColours::grey, { { frequencies.minimum, 0.0 }, { frequencies.maximum, 0.0 } }, PlotSeries::Style::dashed },
                         std::move (line) };
        return panel;
    }

    PlotPanel figures (const AudioAnalysis& a, const AudioAnalysis& b)
    {
        PlotPanel panel;
        panel.title = "Figures (EBU R128, libebur128)";

        // A change of loudness is in LU, one of a peak in dB.
        const auto row = [&] (const char* name, double (*of) (const LoudnessFigures&), const char* unit)
        {
            // The same accessor reads both files, so a row cannot mix two different figures.
            const auto first = of (a.figures), second = of (b.figures);
            // An unmeasurable figure makes the change NaN, which fails this test and passes
            // through to be shown as "-" below.
            const auto change = std::abs (second - first) < 0.05 ? 0.0 : second - first; // no "-0.0"
            const auto changeUnit = juce::String (unit).startsWith ("LU") ? " LU" : " dB";
            // Only the plus sign is added by hand, as a negative number brings its own: -23.0
            // against -20.5 LUFS gives "+2.5 LU". An infinite change is shown as "-" too.
            return juce::StringArray { name, figureText (first, unit), figureText (second, unit),
                                       std::isfinite (change) ? (change > 0.0 ? "+" : "") + juce::String (change, 1) + changeUnit : juce::String ("-") };
        };

        // The first row is the header. The last figure is derived here: a true peak of -1.0 dBTP
        // at -23.0 LUFS gives 22.0 LU.
        panel.table = {
            { "", "A", "B", "B - A" },
            row ("Integrated loudness", [] (const LoudnessFigures& f) { return f.integratedLufs; }, "LUFS"),
            row ("Loudness range", [] (const LoudnessFigures& f) { return f.rangeLu; }, "LU"),
            row ("True peak", [] (const LoudnessFigures& f) { return f.truePeakDbtp; }, "dBTP"),
            row ("Sample peak", [] (const LoudnessFigures& f) { return f.samplePeakDbfs; }, "dBFS"),
            row ("Peak-to-loudness ratio", [] (const LoudnessFigures& f) { return f.truePeakDbtp - f.integratedLufs; }, "LU"),
        };
        return panel;
    }
}

juce::Image drawComparePlot (const AudioAnalysis& a, const AudioAnalysis& b)
{
    // Ends at the last frequency measured, which is lower for files with a low sample rate. The 20
    // kHz end is used only when there are no points.
    const auto frequencies = frequencyAxis (20.0, a.spectrum.empty() ? 20000.0 : a.spectrum.back().x);
    const auto duration = a.duration();

    // The subtitle gives rate and channels once, from A, as the caller has checked that B matches.
    // The time axis is fitted to zero and both durations, so the longer file fits and the shorter
    // curve simply ends earlier.
    return drawFigure ("A: " + a.file.getFileName() + "   B: " + b.file.getFileName(),
                       juce::String (a.sampleRate, 0) + " Hz, " + (a.numChannels == 1 ? "mono" : "stereo") + ", "
                           + juce::String (duration, 1) + " s and " + juce::String (b.duration(), 1) + " s",
                       { bothOver ("Long-term average spectrum (1/6-octave smoothed)", frequencies, a.spectrum, b.spectrum,
                                   "Level (dB, a full-scale sine at 0)", 90.0),
                         difference (a, b, frequencies),
                         bothOver ("Short-term loudness (3 s windows)", fittedAxis ("Time (s)", { 0.0, duration, b.duration() }, false),
                                   a.shortTerm, b.shortTerm, "Loudness (LUFS)", 40.0),
                         figures (a, b) },
                       1200, 820, 2);
}
