#pragma once

#include <juce_graphics/juce_graphics.h>

// Shapes are built in editor units (800 x 400) and drawn at the artwork's scale, so the layout
// reads in the same coordinates as the editor's controls.
class Canvas
{
public:
    Canvas (juce::Graphics& graphics, float scale);

    void fill (const juce::Path& shape, juce::Colour colour);
    void fill (const juce::Path& shape, const juce::ColourGradient& gradient);

    // A glowing line: a wide and a tight halo of the glow colour under a bright core.
    void neon (const juce::Path& line, float width, juce::Colour glow, juce::Colour core);

    // The shape blurred into a soft light; spread is the blur's standard deviation.
    void halo (const juce::Path& shape, juce::Colour colour, float spread);

    static juce::Path stroked (const juce::Path& line, float width);

    juce::Graphics& graphics;
    const float scale;
    const juce::AffineTransform toImage;
};

// The text's outline with its ink scaled to the cap height and its top-left corner at the origin.
juce::Path textOutline (const juce::String& text, const juce::Font& font, float capHeight, float tracking);

// The text's outline stretched by letter spacing so that its ink fills the box exactly.
juce::Path textFilling (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box);

juce::Path circle (juce::Point<float> centre, float radius);
