/*
 * Draws figures of one or more panels into an image and encodes them as PNG. drawFigure lays the
 * panels out in a grid and PlotPanel::draw paints each one, either as a table or as grid, series,
 * tick labels, axis labels and legend, in that order, since later layers cover earlier ones. Frame
 * and proportion turn axis values into positions for all of these steps. markCoincidingSeries and
 * emptiestCorner work on a panel before it is drawn, to mark curves that hide each other and to
 * find room for the legend.
 */
#include "plots/PlotCanvas.h"

#include "terminal/Failures.h"
#include "files/RawNames.h"

#include <fstream>

#include <limits>

namespace
{
    const juce::Colour ink { 0xff22252a }, softInk { 0xff5b616b }, majorGrid { 0xffd3d8df },
                       minorGrid { 0xffebeef2 }, plotBackground { 0xfffcfcfd };

    // The left and bottom margins have to hold both the tick labels and the axis label, which are
    // placed by fixed distances from the plot area and the panel's edge.
    constexpr float titleHeight = 26.0f, leftMargin = 62.0f, bottomMargin = 46.0f, rightMargin = 14.0f;

    // Where a value lies along its axis: 0 at the minimum, 1 at the maximum. On a logarithmic axis
    // from 20 to 20000, 200 lies at one third. The maximum must differ from the minimum, and a
    // logarithmic axis needs a minimum above zero.
    float proportion (const PlotAxis& axis, double value)
    {
        const auto p = axis.logarithmic ? std::log (value / axis.minimum) / std::log (axis.maximum / axis.minimum)
                                        : (value - axis.minimum) / (axis.maximum - axis.minimum);

        // Far-off points (silence at -inf dB, say) still draw as a line leaving the frame.
        return static_cast<float> (std::isfinite (p) ? juce::jlimit (-1.0, 2.0, p) : (p > 0 ? 2.0 : -1.0));
    }

    juce::Font font (float height, bool bold = false)
    {
        return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
    }

    // Maps axis values to positions in the plot area. It keeps references to the axes, so it must
    // not outlive them. screenY counts up from the bottom because screen coordinates grow
    // downwards. Values outside the axis give positions outside the area, by up to its full width
    // or height.
    struct Frame
    {
        juce::Rectangle<float> area;
        const PlotAxis& x;
        const PlotAxis& y;

        float screenX (double value) const { return area.getX() + area.getWidth() * proportion (x, value); }
        float screenY (double value) const { return area.getBottom() - area.getHeight() * proportion (y, value); }
    };

    void drawGrid (juce::Graphics& g, const Frame& frame)
    {
        const auto& area = frame.area;

        g.setColour (minorGrid);

        for (auto value : frame.x.minorTicks)
            g.drawVerticalLine (juce::roundToInt (frame.screenX (value)), area.getY(), area.getBottom());

        for (auto value : frame.y.minorTicks)
            g.drawHorizontalLine (juce::roundToInt (frame.screenY (value)), area.getX(), area.getRight());

        // Drawn second because linearAxis puts minor ticks on labelled positions as well, and the
        // stronger line has to win there.
        g.setColour (majorGrid);

        if (frame.x.gridAtLabelledTicks)
            for (auto value : frame.x.labelledTicks)
                g.drawVerticalLine (juce::roundToInt (frame.screenX (value)), area.getY(), area.getBottom());

        if (frame.y.gridAtLabelledTicks)
            for (auto value : frame.y.labelledTicks)
                g.drawHorizontalLine (juce::roundToInt (frame.screenY (value)), area.getX(), area.getRight());
    }

    void drawTickLabels (juce::Graphics& g, const Frame& frame)
    {
        g.setColour (softInk);
        g.setFont (font (12.0f));

        for (auto value : frame.x.labelledTicks)
            g.drawText (frame.x.tickText (value), juce::Rectangle<float> (frame.screenX (value) - 30.0f, frame.area.getBottom() + 4.0f, 60.0f, 16.0f),
                        juce::Justification::centredTop);

        // The box ends 6 units left of the plot area and is centred on the tick's height, so
        // labels of any length line up at their right edge.
        for (auto value : frame.y.labelledTicks)
            g.drawText (frame.y.tickText (value), juce::Rectangle<float> (frame.area.getX() - 50.0f, frame.screenY (value) - 8.0f, 44.0f, 16.0f),
                        juce::Justification::centredRight);
    }

    void drawAxisLabels (juce::Graphics& g, const Frame& frame, juce::Rectangle<float> panel)
    {
        g.setColour (ink);
        g.setFont (font (13.0f));
        g.drawText (frame.x.label, juce::Rectangle<float> (frame.area.getX(), panel.getBottom() - 20.0f, frame.area.getWidth(), 18.0f),
                    juce::Justification::centred);

        // The y label reads bottom to top along the left edge.
        const auto centre = juce::Point<float> (panel.getX() + 10.0f, frame.area.getCentreY());
        // Undoes the rotation when the function returns; without it the legend, drawn next, would
        // be turned as well.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        // Laid out as if horizontal, with the plot's height as its width; the rotation about the
        // same centre stands it upright.
        g.drawText (frame.y.label, juce::Rectangle<float> (frame.area.getHeight(), 18.0f).withCentre (centre),
                    juce::Justification::centred);
    }

    // Bars stand on the bottom edge of the plot area, and their width is in units of the x axis,
    // so it scales with the panel.
    void drawBars (juce::Graphics& g, const Frame& frame, const PlotSeries& series)
    {
        g.setColour (series.colour);

        for (const auto& point : series.points)
        {
            const auto left = frame.screenX (point.x - series.barWidth * 0.5);
            const auto right = frame.screenX (point.x + series.barWidth * 0.5);
            // Screen y grows downwards, so a level below the axis would put the top under the
            // bottom edge. Held at the edge, it gives a bar of no height: -160 on an axis from
            // -140 to 0 draws nothing.
            const auto top = juce::jmin (frame.screenY (point.y), frame.area.getBottom());
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, top, right, frame.area.getBottom()));
        }
    }

    // Dashing runs across sub-paths, so each unbroken run of points is a path of its own.
    std::vector<juce::Path> pathsThrough (const Frame& frame, const std::vector<juce::Point<double>>& points)
    {
        std::vector<juce::Path> paths;
        bool startNext = true;

        for (const auto& point : points)
        {
            // NaN marks a gap: the point is left out and the next valid one opens a new path.
            // Infinite values do not break the line, as proportion gives them a position beyond
            // the frame.
            if (std::isnan (point.x) || std::isnan (point.y))
            {
                startNext = true;
                continue;
            }

            const auto screen = juce::Point<float> (frame.screenX (point.x), frame.screenY (point.y));

            if (startNext)
                paths.emplace_back().startNewSubPath (screen);
            else
                paths.back().lineTo (screen);

            startNext = false;
        }

        return paths;
    }

    void drawLine (juce::Graphics& g, const Frame& frame, const PlotSeries& series)
    {
        const auto dashed = series.style == PlotSeries::Style::dashed;
        const juce::PathStrokeType stroke (dashed ? 1.5f : 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const float dashes[] { 6.0f, 4.0f };
        g.setColour (series.colour);

        for (const auto& path : pathsThrough (frame, series.points))
        {
            if (dashed)
            {
                juce::Path dashedPath;
                // The result is the outline of the dashes at their full thickness, 6 units on and
                // 4 off, so it is filled and not stroked again.
                stroke.createDashedStroke (dashedPath, path, dashes, 2);
                g.fillPath (dashedPath);
            }
            else
            {
                g.strokePath (path, stroke);
            }
        }
    }

    constexpr float markerDiameter = 7.0f;

    void drawMarker (juce::Graphics& g, juce::Colour colour, juce::Point<float> centre)
    {
        // The white disc hides the line beneath, so the ring stays readable on top of a curve,
        // including one of another series.
        const auto ring = juce::Rectangle<float> (markerDiameter, markerDiameter).withCentre (centre);
        g.setColour (juce::Colours::white);
        g.fillEllipse (ring);
        g.setColour (colour);
        g.drawEllipse (ring, 1.5f);
    }

    void drawMarkers (juce::Graphics& g, const Frame& frame, const PlotSeries& series)
    {
        // Leaves out the same NaN points as pathsThrough, so no marker appears in a gap of the
        // line.
        for (const auto& point : series.points)
            if (! std::isnan (point.x) && ! std::isnan (point.y))
                drawMarker (g, series.colour, { frame.screenX (point.x), frame.screenY (point.y) });
    }

    void drawLegendSample (juce::Graphics& g, const PlotSeries& series, juce::Rectangle<float> area)
    {
        const float dashes[] { 5.0f, 3.0f };
        const auto y = area.getCentreY();
        g.setColour (series.colour);

        switch (series.style)
        {
            case PlotSeries::Style::bars:   g.fillRect (area.reduced (3.0f, 3.0f)); break;
            case PlotSeries::Style::dashed: g.drawDashedLine ({ area.getX(), y, area.getRight(), y }, dashes, 2, 1.5f); break;
            case PlotSeries::Style::line:   g.drawLine (area.getX(), y, area.getRight(), y, 2.5f); break;
        }

        if (series.markers)
            drawMarker (g, series.colour, area.getCentre());
    }

    void drawLegend (juce::Graphics& g, const Frame& frame, const std::vector<PlotSeries>& allSeries, LegendCorner corner)
    {
        // Points into allSeries, which outlives this call. A series without a name is drawn in the
        // plot but gets no row here.
        std::vector<const PlotSeries*> named;

        for (const auto& series : allSeries)
            if (series.name.isNotEmpty())
                named.push_back (&series);

        if (named.empty())
            return;

        constexpr float rowHeight = 18.0f, sample = 22.0f, padding = 8.0f;
        const auto legendFont = font (12.5f);
        float textWidth = 0.0f;

        for (const auto* series : named)
            textWidth = juce::jmax (textWidth, legendFont.getStringWidthFloat (series->name));

        // Three paddings across: before the sample, between sample and text, and after the text.
        // Two rows make the box 2 * 8 + 2 * 18 = 52 high.
        const auto size = juce::Point<float> (padding * 3.0f + sample + textWidth, padding * 2.0f + rowHeight * static_cast<float> (named.size()));
        const auto inner = frame.area.reduced (10.0f);
        const auto left = corner == LegendCorner::topLeft || corner == LegendCorner::bottomLeft;
        const auto top = corner == LegendCorner::topLeft || corner == LegendCorner::topRight;
        const juce::Rectangle<float> box (left ? inner.getX() : inner.getRight() - size.x,
                                          top ? inner.getY() : inner.getBottom() - size.y, size.x, size.y);

        // Nearly opaque and drawn after the series, so the names stay readable where a curve runs
        // behind the box.
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (majorGrid);
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
        g.setFont (legendFont);

        for (size_t i = 0; i < named.size(); ++i)
        {
            const auto rowY = box.getY() + padding + rowHeight * static_cast<float> (i);
            drawLegendSample (g, *named[i], { box.getX() + padding, rowY, sample, rowHeight });

            // drawLegendSample leaves the series' colour set, so the text colour has to be chosen
            // again in every row.
            g.setColour (ink);
            g.drawText (named[i]->name, juce::Rectangle<float> (box.getX() + padding * 2.0f + sample, rowY, textWidth + 2.0f, rowHeight),
                        juce::Justification::centredLeft);
        }
    }
}

namespace
{
    // The first column names the rows; the others share the rest of the width.
    void drawTable (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<juce::StringArray>& rows)
    {
        constexpr float rowHeight = 24.0f, firstColumnShare = 0.34f;

        g.setColour (plotBackground);
        g.fillRect (area);
        g.setColour (softInk);
        g.drawRect (area, 1.0f);

        auto lines = area.reduced (10.0f, 6.0f);

        for (size_t row = 0; row < rows.size(); ++row)
        {
            auto line = lines.removeFromTop (rowHeight);
            const auto& cells = rows[row];
            // Worked out before the loop below cuts cells off the line. A width of 500 with four
            // columns gives 170 to the first and 110 to each of the others. jmax avoids a division
            // by zero when there is only one column.
            const auto otherWidth = line.getWidth() * (1.0f - firstColumnShare) / static_cast<float> (juce::jmax (1, cells.size() - 1));

            g.setColour (row == 0 ? softInk : ink);
            g.setFont (font (14.0f, row == 0));

            for (int column = 0; column < cells.size(); ++column)
            {
                // For column 0 the line still has its full width, so the share is taken of the
                // whole row.
                const auto cell = line.removeFromLeft (column == 0 ? line.getWidth() * firstColumnShare : otherWidth);
                g.drawText (cells[column], cell, column == 0 ? juce::Justification::centredLeft : juce::Justification::centredRight);
            }

            if (row == 0)
            {
                g.setColour (majorGrid);
                g.drawHorizontalLine (juce::roundToInt (line.getBottom()), lines.getX(), lines.getRight());
            }
        }
    }
}

void PlotPanel::draw (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (ink);
    g.setFont (font (15.0f, true));
    g.drawText (title, area.withHeight (titleHeight), juce::Justification::centredLeft);

    // A panel with table rows shows only its title and the table: axes, series and legend are
    // ignored. The left margin is not trimmed, as there are no y labels to make room for.
    if (! table.empty())
        return drawTable (g, area.withTrimmedTop (titleHeight).withTrimmedBottom (bottomMargin).withTrimmedRight (rightMargin), table);

    const auto plotArea = area.withTrimmedTop (titleHeight).withTrimmedLeft (leftMargin)
                              .withTrimmedBottom (bottomMargin).withTrimmedRight (rightMargin);
    const Frame frame { plotArea, x, y };

    g.setColour (plotBackground);
    g.fillRect (plotArea);
    drawGrid (g, frame);

    {
        // Points off the axis are placed outside the plot area, so the series are clipped to it.
        // The block ends the clip before the tick and axis labels, which lie outside the area and
        // would otherwise vanish.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plotArea.toNearestInt());

        for (const auto& each : series)
        {
            if (each.style == PlotSeries::Style::bars)
                drawBars (g, frame, each);
            else
                drawLine (g, frame, each);

            if (each.markers)
                drawMarkers (g, frame, each);
        }
    }

    // Comes after the series so that the border covers their cut edges.
    g.setColour (softInk);
    g.drawRect (plotArea, 1.0f);
    drawTickLabels (g, frame);
    drawAxisLabels (g, frame, area);
    drawLegend (g, frame, series, legendCorner);
}

// Finds series that would hide an earlier one, gives them markers and adds the earlier name to
// theirs, as in "B = A". The y axis must be set first, because the tolerance is half a percent of
// its range: 0.3 on an axis from -60 to 0.
void markCoincidingSeries (PlotPanel& panel)
{
    const auto tolerance = 0.005 * (panel.y.maximum - panel.y.minimum);

    const auto coincide = [tolerance] (const PlotSeries& a, const PlotSeries& b)
    {
        if (a.points.size() != b.points.size() || a.points.empty())
            return false;

        for (size_t i = 0; i < a.points.size(); ++i)
        {
            const auto &p = a.points[i], &q = b.points[i];
            // A gap in both series at the same point counts as agreement; a gap in only one makes
            // them differ, since a comparison with NaN is false.
            const auto bothNaN = std::isnan (p.y) && std::isnan (q.y);

            if (p.x != q.x || ! (bothNaN || std::abs (p.y - q.y) <= tolerance))
                return false;
        }

        return true;
    };

    // The later series gets the markers because it is painted on top. Stopping at the first match
    // adds at most one name per series, so three equal curves A, B and C become "A", "B = A" and
    // "C = A".
    for (size_t later = 1; later < panel.series.size(); ++later)
        for (size_t earlier = 0; earlier < later; ++earlier)
            if (coincide (panel.series[earlier], panel.series[later]))
            {
                auto& series = panel.series[later];
                series.markers = true;

                if (series.name.isNotEmpty() && panel.series[earlier].name.isNotEmpty())
                    series.name << " = " << panel.series[earlier].name;

                break;
            }
}

// The corner region with the fewest data points in it, for placing the legend. It needs the axes
// and series filled in. Only the points are counted, not the lines between them, so a sparse curve
// can still cross the chosen corner.
LegendCorner emptiestCorner (const PlotPanel& panel)
{
    const juce::Rectangle<float> frame (0.0f, 0.0f, 1.0f, 1.0f);
    // With a plot area of size 1 the screen positions are plain fractions, with y = 0 at the top.
    // Points beyond the axes and NaN values land outside all four regions and are not counted.
    const Frame unit { frame, panel.x, panel.y };
    const std::pair<LegendCorner, juce::Rectangle<float>> corners[] {
        { LegendCorner::topLeft, { 0.0f, 0.0f, 0.45f, 0.45f } }, { LegendCorner::topRight, { 0.55f, 0.0f, 0.45f, 0.45f } },
        { LegendCorner::bottomLeft, { 0.0f, 0.55f, 0.45f, 0.45f } }, { LegendCorner::bottomRight, { 0.55f, 0.55f, 0.45f, 0.45f } }
    };

    auto best = LegendCorner::topLeft;
    auto fewest = std::numeric_limits<size_t>::max();

    for (const auto& [corner, region] : corners)
    {
        size_t inside = 0;

        for (const auto& series : panel.series)
            for (const auto& point : series.points)
                inside += region.contains (unit.screenX (point.x), unit.screenY (point.y)) ? 1 : 0;

        // Strictly fewer, so a tie goes to the corner listed first; a panel without points gets
        // the top left.
        if (inside < fewest)
        {
            best = corner;
            fewest = inside;
        }
    }

    return best;
}

juce::Image drawFigure (const juce::String& heading, const juce::String& subheading,
                        const std::vector<PlotPanel>& panels, int logicalWidth, int logicalHeight, int columns)
{
    constexpr float scale = 2.0f, margin = 20.0f, gap = 28.0f, headingHeight = 50.0f;

    juce::Image image (juce::Image::RGB, juce::roundToInt (static_cast<float> (logicalWidth) * scale),
                       juce::roundToInt (static_cast<float> (logicalHeight) * scale), true);
    juce::Graphics g (image);
    // Everything below is laid out in logical units and drawn at twice the size: 1200 by 560
    // becomes an image of 2400 by 1120 pixels with sharp text.
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (juce::Colours::white);

    auto area = juce::Rectangle<float> (static_cast<float> (logicalWidth), static_cast<float> (logicalHeight)).reduced (margin);
    auto headingArea = area.removeFromTop (headingHeight);

    g.setColour (ink);
    g.setFont (font (19.0f, true));
    g.drawText (heading, headingArea.removeFromTop (26.0f), juce::Justification::centredLeft);
    g.setColour (softInk);
    g.setFont (font (13.5f));
    g.drawText (subheading, headingArea.removeFromTop (20.0f), juce::Justification::centredLeft);

    // Without a positive column count all panels share one row.
    const auto perRow = columns > 0 ? columns : static_cast<int> (panels.size());
    // Rounds up so that a partly filled last row counts: five panels in two columns take three
    // rows.
    const auto rows = (static_cast<int> (panels.size()) + perRow - 1) / perRow;
    // The gaps lie only between panels: at a logical width of 1200, two panels share 1160 - 28 and
    // get 566 each.
    const auto panelWidth = (area.getWidth() - gap * static_cast<float> (perRow - 1)) / static_cast<float> (perRow);
    const auto panelHeight = (area.getHeight() - gap * static_cast<float> (rows - 1)) / static_cast<float> (rows);

    for (size_t index = 0; index < panels.size(); ++index)
    {
        // The division is done in integers before the cast, so the row is a whole number and
        // panels fill the grid from left to right, then downwards.
        const auto column = static_cast<float> (static_cast<int> (index) % perRow), row = static_cast<float> (static_cast<int> (index) / perRow);
        panels[index].draw (g, { area.getX() + column * (panelWidth + gap), area.getY() + row * (panelHeight + gap), panelWidth, panelHeight });
    }

    return image;
}

juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream stream;

    if (! juce::PNGImageFormat().writeImageToStream (image, stream))
        throw RenderFailure ("cannot encode a PNG image");

    return stream.getMemoryBlock();
}

void writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    std::ofstream stream (rawPath (file), std::ios::binary | std::ios::trunc);

    // Nothing is written unless the encoding succeeded. The flush belongs to the condition because
    // a full disk may only show when the buffer is emptied; left to the destructor, that error
    // would be lost. A file that could not be opened fails at the write and ends in the same
    // exception.
    if (! juce::PNGImageFormat().writeImageToStream (image, png)
        || ! stream.write (static_cast<const char*> (png.getData()), static_cast<std::streamsize> (png.getDataSize())).flush())
        throw RenderFailure ("cannot write " + file.getFullPathName());
}
