/*
 * Draws paths built in layout units by sending each fill through toImage, and turns text into
 * outlines already sized for their place. Blurs work in image pixels, so halo scales its spread
 * and shape itself. The canvas only borrows the graphics context, which must outlive it.
 */
#include "Drawing.h"

Canvas::Canvas (juce::Graphics& g, float imageScale)
    : graphics (g), scale (imageScale), toImage (juce::AffineTransform::scale (imageScale))
{
}

void Canvas::fill (const juce::Path& shape, juce::Colour colour)
{
    graphics.setColour (colour);
    graphics.fillPath (shape, toImage);
}

void Canvas::fill (const juce::Path& shape, const juce::ColourGradient& gradient)
{
    // The transform given to fillPath moves the path alone, so the gradient's points are scaled
    // separately, on a copy.
    auto scaled = gradient;
    scaled.point1 = scaled.point1.transformedBy (toImage);
    scaled.point2 = scaled.point2.transformedBy (toImage);
    graphics.setGradientFill (scaled);
    graphics.fillPath (shape, toImage);
}

void Canvas::halo (const juce::Path& shape, juce::Colour colour, float spread)
{
    // DropShadow blurs by repeated three-tap averaging: its radius r gives a Gaussian of
    // variance 4r/3 pixels², so the radius for a given spread grows with its square.
    const auto sigma = spread * scale;
    // A spread of 6 at scale 2 gives a sigma of 12 and a radius of 108. The minimum of 1 is there
    // because DropShadow needs a positive radius.
    const auto radius = juce::jmax (1, juce::roundToInt (0.75f * sigma * sigma));
    auto scaledShape = shape;
    scaledShape.applyTransform (toImage);
    juce::DropShadow (colour, radius, {}).drawForPath (graphics, scaledShape);
}

juce::Path Canvas::stroked (const juce::Path& line, float width)
{
    juce::Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, line);
    return outline;
}

void Canvas::neon (const juce::Path& line, float width, juce::Colour glow, juce::Colour core)
{
    halo (stroked (line, width + 5.0f), glow.withMultipliedAlpha (0.28f), 6.0f);
    halo (stroked (line, width + 1.2f), glow.withMultipliedAlpha (0.75f), 1.4f);
    fill (stroked (line, width), core);
    fill (stroked (line, width * 0.4f), core.interpolatedWith (juce::Colours::white, 0.6f));
}

juce::Path textOutline (const juce::String& text, const juce::Font& font, float capHeight, float tracking)
{
    const auto measure = [&text] (const juce::Font& f)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (f, text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline;
    };

    // Ink height grows in proportion to the font height, so one measurement finds the right size.
    const auto reference = font.withHeight (100.0f).withExtraKerningFactor (0.0f);
    // If the reference ink is 70 high, a capHeight of 14 gives a font height of 20. The text must
    // have ink, as its height is the divisor, and a descender would count towards that height.
    const auto height = 100.0f * capHeight / measure (reference).getBounds().getHeight();

    auto outline = measure (reference.withHeight (height).withExtraKerningFactor (tracking));
    const auto ink = outline.getBounds();
    outline.applyTransform (juce::AffineTransform::translation (-ink.getX(), -ink.getY()));
    return outline;
}

juce::Path textFilling (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box)
{
    // The ink width grows in proportion to the tracking, so two measurements find the right spacing.
    const auto width = [&] (float tracking) { return textOutline (text, font, box.getHeight(), tracking).getBounds().getWidth(); };
    const auto untracked = width (0.0f);
    // If the ink is 100 wide untracked and 112 at 0.1, perTracking is 120, so a box 130 wide needs
    // a tracking of 0.25. The text needs at least two glyphs, since one alone has no gap to
    // stretch.
    const auto perTracking = (width (0.1f) - untracked) / 0.1f;

    auto outline = textOutline (text, font, box.getHeight(), (box.getWidth() - untracked) / perTracking);
    outline.applyTransform (juce::AffineTransform::translation (box.getX(), box.getY()));
    return outline;
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    return p;
}
