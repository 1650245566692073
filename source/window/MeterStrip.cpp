/*
 * Shows the processor's two meters as bars, figures and spoken text. A timer copies the meters
 * into one snapshot, shown, and asks for a repaint when it differs from the last. Painting and the
 * readouts' texts use only that snapshot, so the bars, the figures and a screen reader agree.
 * Levels stay linear gains until they are drawn or written, when they become decibels and, for the
 * bars, a height on the scale. resized() must have placed the bars before paint uses them.
 */
#include "window/MeterStrip.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace
{
    constexpr int refreshesPerSecond = 30;

    // The layout at 100 %: the difference on top, the bars with the scale between them, and under
    // each bar its name and held peak, clear of the window's resize corner.
    const juce::Rectangle<int> differenceArea (0, 0, 64, 42);
    // Each column spans its bar, name and figure (the figure ends at 375, the column at 378), so
    // the tooltip answers over all three.
    const juce::Rectangle<int> inColumn (0, 44, 28, 334), outColumn (36, 44, 28, 334);
    // 288 units for the 66 dB of the scale, about 4.4 per dB.
    constexpr float barTop = 52.0f, barBottom = 340.0f, barWidth = 12.0f;
    constexpr float nameTop = 346.0f, figureTop = 361.0f, textHeight = 14.0f;
    const float scaleMarks[] { 6.0f, 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -30.0f, -40.0f, -50.0f, -60.0f };

    // The face's navy and its discs' colours; amber and red where the peaks near and pass full scale.
    const juce::Colour backgroundTop (0xff000d16), backgroundBottom (0xff011428);
    const juce::Colour trough (0xff00070d), troughEdge (0xff1f3247), divider (0xff16283b);
    const juce::Colour caption (0xff8a9aad), tick (0xff3a4d63), nameText (0xffc8d2dc);
    const juce::Colour green (0xff148b24), amber (0xffe0a030), red (0xffd8263a);

    struct Zone
    {
        float fromDecibels, toDecibels;
        juce::Colour colour;
    };

    // Must stay in rising order without gaps: colourAt takes the first zone whose upper end lies
    // above the level. A limit belongs to the zone above it, so exactly 0 dBFS is red.
    const Zone zones[] {
        { MeterStrip::bottomDecibels, -6.0f, green },
        { -6.0f, 0.0f, amber },
        { 0.0f, MeterStrip::topDecibels, red },
    };

    // Silence gives minus infinity instead of a logarithm of zero; yAt and the comparisons with
    // the scale's limits cope with that.
    float decibelsOf (float gain) { return gain > 0.0f ? 20.0f * std::log10 (gain) : -std::numeric_limits<float>::infinity(); }

    // Where a level in dBFS sits on the bars' scale; below it, at the bottom.
    float yAt (float decibels)
    {
        // Clamping first keeps minus infinity out of the mapping. The top of the scale is passed
        // first because y grows downwards: -27 dBFS, halfway between 6 and -60, lands at 196,
        // halfway between 52 and 340.
        const auto onScale = juce::jlimit (MeterStrip::bottomDecibels, MeterStrip::topDecibels, decibels);
        return juce::jmap (onScale, MeterStrip::topDecibels, MeterStrip::bottomDecibels, barTop, barBottom);
    }

    juce::Colour colourAt (float decibels)
    {
        for (const auto& zone : zones)
            if (decibels < zone.toDecibels)
                return zone.colour;

        // Reached from the top of the scale upwards, where no zone's upper end is above the level.
        return red;
    }

    // One decimal, and the sign of what that decimal shows: never "-0.0".
    juce::String signedDecibels (float decibels)
    {
        // Rounds before choosing the sign: -0.04 becomes zero and shows "0.0", while -0.06 shows
        // "-0.1". The minus comes from the number's own text; only the plus is added.
        const auto shown = std::round (decibels * 10.0f) / 10.0f;

        if (shown == 0.0f)
            return "0.0";

        return (shown > 0.0f ? "+" : "") + juce::String (shown, 1);
    }

    juce::String holdText() { return juce::String (juce::roundToInt (LevelMeter::holdSeconds)) + " s"; }

    juce::String windowText()
    {
        // Worked out from the meter's own constants, so the tooltip follows when the window's
        // length changes.
        return juce::String (juce::roundToInt (LevelMeter::segmentSeconds * LevelMeter::segmentsPerWindow * 1000.0)) + " ms";
    }

    juce::String peakValue (float peak, float held)
    {
        // The held peak alone decides: while it lasts, a peak that has dropped to zero is read as
        // "--" beside it.
        if (held <= 0.0f)
            return "silent";

        return "peak " + MeterStrip::peakText (peak) + " dBFS, held " + MeterStrip::peakText (held) + " dBFS";
    }
}

MeterStrip::Readout::Readout (const juce::String& title, const juce::String& tooltip, std::function<juce::String()> valueText)
    : value (std::move (valueText))
{
    setTitle (title);
    setTooltip (tooltip);
}

// Gives screen readers a static text whose value is fetched on each query, so nothing has to be
// pushed to them when the readings change.
std::unique_ptr<juce::AccessibilityHandler> MeterStrip::Readout::createAccessibilityHandler()
{
    struct ReadOnlyText : juce::AccessibilityTextValueInterface
    {
        explicit ReadOnlyText (std::function<juce::String()>& textOf) : text (textOf) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return text(); }
        void setValueAsString (const juce::String&) override {}

        // Refers to the Readout's own function, so the Readout must outlive any query.
        std::function<juce::String()>& text;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ReadOnlyText> (value) });
}

// The lambdas run later, on a query, and read shown as it is then. The difference handles silence
// itself, to say "silent" where the strip paints "--".
MeterStrip::MeterStrip (HalvekAudioProcessor& audioProcessor)
    : processor (audioProcessor),
      input ("Input level", "Input peak in dBFS, before the saturation; the line and the figure hold the highest peak for " + holdText(),
             [this] { return peakValue (shown.inPeak, shown.inHeld); }),
      output ("Output level", "Output peak in dBFS, after the saturation and the output gain; the line and the figure hold the highest peak for " + holdText(),
              [this] { return peakValue (shown.outPeak, shown.outHeld); }),
      difference ("Output minus input", "Output level minus input level (RMS over " + windowText() + "): what the saturation adds",
                  [this] { return shown.differenceSilent ? juce::String ("silent") : differenceText (shown.difference, false); })
{
    setTitle ("Meters");
    // Holds only while paint fills the whole bounds, since nothing behind an opaque component is
    // drawn.
    setOpaque (true);

    for (auto* readout : { &input, &output, &difference })
        addAndMakeVisible (readout);

    // Read once before the timer starts, so the first paint already has real levels.
    shown = read();
    startTimerHz (refreshesPerSecond);
}

juce::String MeterStrip::peakText (float gain)
{
    return gain > 0.0f ? signedDecibels (decibelsOf (gain)) : juce::String ("--");
}

juce::String MeterStrip::differenceText (float decibels, bool silent)
{
    return silent ? juce::String ("--") : signedDecibels (decibels) + " dB";
}

float MeterStrip::levelY (float gain) noexcept
{
    return yAt (decibelsOf (gain));
}

void MeterStrip::resized()
{
    // Drawn in 100 % coordinates; the editor scales the whole window.
    inBar = { static_cast<float> (inColumn.getCentreX()) - barWidth / 2, barTop, barWidth, barBottom - barTop };
    outBar = inBar.withX (static_cast<float> (outColumn.getCentreX()) - barWidth / 2);
    input.setBounds (inColumn);
    output.setBounds (outColumn);
    difference.setBounds (differenceArea);
}

// The values must follow the order of Readings' members: most are floats, so a swapped pair would
// still compile.
MeterStrip::Readings MeterStrip::read() const noexcept
{
    const auto& in = processor.inputMeter;
    const auto& out = processor.outputMeter;
    // A reading below the meters' floor is 0, where the difference says nothing.
    return { in.peak(), in.heldPeak(), out.peak(), out.heldPeak(), levelDifferenceDecibels (in, out),
             in.rms() <= 0.0f || out.rms() <= 0.0f };
}

void MeterStrip::timerCallback()
{
    // An exact comparison, so the smallest change repaints the strip, while steady readings or
    // lasting silence cost no painting.
    if (const auto now = read(); now != shown)
    {
        shown = now;
        repaint();
    }
}

void MeterStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill ({ backgroundTop, 0.0f, 0.0f, backgroundBottom, 0.0f, bounds.getBottom(), false });
    g.fillAll();
    g.setColour (divider);
    g.fillRect (0.0f, 0.0f, 1.0f, bounds.getHeight());
    g.fillRect (6.0f, static_cast<float> (differenceArea.getBottom()), bounds.getWidth() - 12.0f, 1.0f);

    const auto differenceBox = differenceArea.toFloat();
    g.setColour (caption);
    g.setFont (juce::Font (10.0f));
    g.drawText ("OUT - IN", differenceBox.withTrimmedTop (5.0f).withHeight (13.0f), juce::Justification::centred);
    g.setColour (shown.differenceSilent ? caption : juce::Colours::white);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (differenceText (shown.difference, shown.differenceSilent), differenceBox.withTrimmedTop (19.0f).withHeight (18.0f),
                juce::Justification::centred);

    paintScale (g);
    paintBar (g, inBar, shown.inPeak, shown.inHeld);
    paintBar (g, outBar, shown.outPeak, shown.outHeld);

    for (const auto& [column, name, held] : { std::tuple (inColumn, "IN", shown.inHeld), std::tuple (outColumn, "OUT", shown.outHeld) })
    {
        const auto area = column.toFloat();
        g.setColour (nameText);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (name, area.withY (nameTop).withHeight (textHeight), juce::Justification::centred);
        // Judged on the exact level, not the rounded figure: a held -0.04 dBFS reads "0.0" but
        // stays white.
        g.setColour (held <= 0.0f ? caption : decibelsOf (held) >= 0.0f ? red : juce::Colours::white);
        g.setFont (juce::Font (11.0f));
        g.drawText (peakText (held), area.withY (figureTop).withHeight (textHeight), juce::Justification::centred);
    }
}

void MeterStrip::paintScale (juce::Graphics& g) const
{
    g.setFont (juce::Font (9.0f));
    // As wide as the gap between the bars; the loop centres it on each mark's height.
    const auto labels = juce::Rectangle<float> (inBar.getRight(), 0.0f, outBar.getX() - inBar.getRight(), 10.0f);

    for (const auto mark : scaleMarks)
    {
        const auto y = yAt (mark);
        g.setColour (mark == 0.0f ? caption : tick);
        g.fillRect (inBar.getRight() + 1.0f, y - 0.5f, 3.0f, 1.0f);
        g.fillRect (outBar.getX() - 4.0f, y - 0.5f, 3.0f, 1.0f);
        g.setColour (caption);
        g.drawText (mark > 0.0f ? "+" + juce::String (mark, 0) : juce::String (mark, 0), labels.withCentre ({ labels.getCentreX(), y }),
                    juce::Justification::centred);
    }
}

void MeterStrip::paintBar (juce::Graphics& g, juce::Rectangle<float> bar, float peak, float held) const
{
    g.setColour (trough);
    g.fillRect (bar);

    // The lit part runs from the peak down to the bar's bottom; for silence it has no height, and
    // no zone is filled.
    const auto lit = bar.withTop (levelY (peak));

    for (const auto& zone : zones)
    {
        g.setColour (zone.colour);
        // Each zone is cut to the lit part. A peak of -3 dBFS, at y 91, lights green up to -6 dBFS
        // at y 104 and amber from there to 91; red stays dark.
        g.fillRect (lit.getIntersection (bar.withTop (yAt (zone.toDecibels)).withBottom (yAt (zone.fromDecibels))));
    }

    // A held peak at or below the scale's end gets no line, as clamping would otherwise leave one
    // lying on the bottom.
    if (held > 0.0f && decibelsOf (held) > bottomDecibels)
    {
        g.setColour (colourAt (decibelsOf (held)).brighter (0.6f));
        // Two units high and centred on the level; above the scale it stays at the top.
        g.fillRect (bar.withTop (levelY (held) - 1.0f).withHeight (2.0f));
    }

    g.setColour (troughEdge);
    // Expanded by the line's own thickness, so the edge surrounds the bar without covering its
    // levels.
    g.drawRect (bar.expanded (1.0f), 1.0f);
}
