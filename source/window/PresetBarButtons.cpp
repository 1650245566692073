/*
 * Paints the bar's buttons and keeps the name button's text and mark up to date. Both kinds draw
 * the shared field first and their own sign over it, so hover, press and focus look the same on
 * each. The name button's state is its button text and one flag; show() sets both and asks for a
 * repaint, and paintButton() only reads them.
 */
#include "window/PresetBarButtons.h"

namespace
{
    const juce::Colour field { 0xff0a2036 }, fieldLit { 0xff15324f }, fieldDown { 0xff071728 };
    const juce::Colour edge { 0xff2c4a68 }, focusRing { 0xffffffff };
    const juce::Colour bright { 0xffffffff }, quiet { 0xffa8b8c8 }, markColour { 0xffffc060 };
}

void PresetBarButtons::paintField (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted, bool down, bool focused)
{
    constexpr float corner = 4.0f;
    // Pressed comes before highlighted, since a button held down under the mouse is both.
    g.setColour (down ? fieldDown : highlighted ? fieldLit : field);
    g.fillRoundedRectangle (area, corner);
    g.setColour (focused ? focusRing : edge);
    // A line is drawn centred on its path, so half a pixel inwards keeps the 1.0 wide edge whole
    // within the button.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, focused ? 1.5f : 1.0f);
}

PresetBarButtons::Arrow::Arrow (const juce::String& name, bool pointsRight)
    : juce::Button (name), right (pointsRight)
{
    setWantsKeyboardFocus (true);
}

void PresetBarButtons::Arrow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat();
    paintField (g, area, highlighted, down, hasKeyboardFocus (false));

    const auto centre = area.getCentre();
    constexpr float half = 5.0f;
    // The sign turns the triangle round: pointing right, its base is 4 left of the centre and its
    // tip 5 right of it; pointing left, the reverse.
    const auto tip = right ? half : -half;
    juce::Path triangle;
    triangle.addTriangle (centre.x - tip * 0.8f, centre.y - half, centre.x - tip * 0.8f, centre.y + half, centre.x + tip, centre.y);
    g.setColour (isEnabled() ? bright : quiet);
    g.fillPath (triangle);
}

PresetBarButtons::Name::Name()
    : juce::Button ("Preset")
{
    setButtonText ({}); // a preset's name is never empty, so the first show takes
    setWantsKeyboardFocus (true);
}

void PresetBarButtons::Name::show (const juce::String& presetName, bool isChanged)
{
    // The bar calls this ten times a second; without the early return every call would repaint and
    // set the accessible texts again.
    if (presetName == getButtonText() && isChanged == changed)
        return;

    changed = isChanged;
    setButtonText (presetName);
    setTitle ("Preset: " + presetName + (changed ? ", changed" : ""));
    setDescription (changed ? "A setting has moved since the preset was loaded." : "The settings are the preset's.");
    repaint();
}

void PresetBarButtons::Name::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat();
    paintField (g, area, highlighted, down, hasKeyboardFocus (false));

    auto inside = area.reduced (10.0f, 0.0f);
    // Taken off before the name is measured, so a long name cannot run under the chevron.
    const auto chevronArea = inside.removeFromRight (12.0f);
    juce::Path chevron;
    const auto c = chevronArea.getCentre();
    chevron.startNewSubPath (c.x - 4.0f, c.y - 2.0f);
    chevron.lineTo (c.x, c.y + 2.5f);
    chevron.lineTo (c.x + 4.0f, c.y - 2.0f);
    g.setColour (quiet);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const juce::Font font (15.0f);
    const auto markWidth = changed ? font.getStringWidthFloat (mark) : 0.0f;
    inside.removeFromRight (6.0f);
    // The mark's width is set aside first, so a long name is shortened rather than its mark lost.
    // In a button 350 wide, 312 remain here; with a mark 10 wide the name gets 302 at most, and a
    // shorter name only its own width, so the mark follows it directly.
    const auto nameWidth = juce::jmin (font.getStringWidthFloat (getButtonText()), inside.getWidth() - markWidth);

    g.setFont (font);
    g.setColour (bright);
    g.drawText (getButtonText(), inside.removeFromLeft (nameWidth), juce::Justification::centredLeft, true);

    if (changed)
    {
        g.setColour (markColour);
        g.drawText (mark, inside.removeFromLeft (markWidth), juce::Justification::centredLeft, false);
    }
}
