#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

struct PlotAxis
{
    juce::String label;
    double minimum = 0.0, maximum = 1.0;
    bool logarithmic = false;
    std::vector<double> labelledTicks;
    std::vector<double> minorTicks; // grid lines without a label
    bool gridAtLabelledTicks = true;
    std::function<juce::String (double)> tickText;
};

struct PlotSeries
{
    // bars: one bar per point, from the bottom of the frame up to the point, barWidth wide in x units.
    enum class Style { line, dashed, bars };

    juce::String name;
    juce::Colour colour;
    std::vector<juce::Point<double>> points; // a NaN point breaks a line in two
    Style style = Style::line;
    double barWidth = 0.0;
    bool markers = false; // a ring at every point, for a series drawn over another it equals
};

enum class LegendCorner { topLeft, topRight, bottomLeft, bottomRight };

// One chart: frame, grid, tick labels, axis labels, title, the series clipped to the frame, and
// a legend of the named series.
struct PlotPanel
{
    juce::String title;
    PlotAxis x, y;
    std::vector<PlotSeries> series;
    LegendCorner legendCorner = LegendCorner::topLeft;
    std::vector<juce::StringArray> table; // when not empty: rows of text (the first a header) instead of a chart

    void draw (juce::Graphics& g, juce::Rectangle<float> area) const;
};

// Gives every series that a reader could not tell from an earlier one (the same x values, every
// y within 0.5 % of the y axis's span) rings at its points, and a named one " = " the name of the
// series it lies on, so that both show. Call it once the y axis is set.
void markCoincidingSeries (PlotPanel& panel);

// The corner of the panel's frame that its series cross least, for the legend.
LegendCorner emptiestCorner (const PlotPanel& panel);

// A figure of equal panels under a heading, in rows of the given number of columns (0: all side by
// side), drawn at twice its logical size so it stays sharp on high-density screens.
juce::Image drawFigure (const juce::String& heading, const juce::String& subheading,
                        const std::vector<PlotPanel>& panels, int logicalWidth, int logicalHeight, int columns = 0);

// The figure as PNG bytes.
juce::MemoryBlock pngBytes (const juce::Image& image);

// Throws RenderFailure if the file cannot be written.
void writePng (const juce::Image& image, const juce::File& file);

// Shared palette, so the same setting has the same colour in every figure.
namespace PlotColours
{
    const juce::Colour blue { 0xff1f6fb5 }, orange { 0xffe0701b }, green { 0xff2e9d4a },
                       red { 0xffc8323c }, purple { 0xff7b4fb0 }, grey { 0xff8a8f98 };
}
