/*
 * Paints the bar's keys and tracks whether the keyboard focus came by Tab. paintButton draws the
 * body and outline, then hands the inner area and the ink for the key's state to paintContent,
 * which a subclass overrides to show something other than text. The focus callbacks set the flag
 * that paintButton turns into the ring.
 */
#include "window/BarButton.h"

#include "window/BarStyle.h"

BarButton::BarButton (const juce::String& buttonText, const juce::String& accessibleTitle, const juce::String& tooltip)
    : juce::Button (buttonText)
{
    setTitle (accessibleTitle);
    setTooltip (tooltip);
    setWantsKeyboardFocus (true);
}

void BarButton::paintButton (juce::Graphics& g, bool underMouse, bool down)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto enabled = isEnabled();

    // The order matters: a disabled key ignores the mouse, and a pressed key, usually under the
    // mouse as well, shows as pressed.
    g.setColour (! enabled ? BarStyle::key : down ? BarStyle::keyDown : underMouse ? BarStyle::keyUnderMouse : BarStyle::key);
    g.fillRoundedRectangle (area, BarStyle::cornerSize);

    const auto ringed = focusedByKeyboard && hasKeyboardFocus (false);
    g.setColour (ringed ? BarStyle::focus : BarStyle::outline.withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.drawRoundedRectangle (area, BarStyle::cornerSize, ringed ? 1.5f : 1.0f);

    paintContent (g, area.reduced (2.0f), enabled ? BarStyle::ink : BarStyle::dimInk.withMultipliedAlpha (0.5f));
}

void BarButton::paintContent (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink)
{
    g.setColour (ink);
    g.setFont (juce::Font (BarStyle::textHeight));
    g.drawText (getButtonText(), area, juce::Justification::centred, false);
}

void BarButton::focusGained (FocusChangeType cause)
{
    // Focus from a click or from code leaves the ring off. The base class then asks for the
    // repaint.
    focusedByKeyboard = cause == focusChangedByTabKey;
    juce::Button::focusGained (cause);
}

void BarButton::focusLost (FocusChangeType cause)
{
    focusedByKeyboard = false;
    juce::Button::focusLost (cause);
}

GlyphButton::GlyphButton (const juce::Path& glyphToShow, const juce::String& accessibleTitle, const juce::String& tooltip)
    : BarButton ({}, accessibleTitle, tooltip), glyph (glyphToShow)
{
}

void GlyphButton::paintContent (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink)
{
    // The glyph keeps its proportions, so its path may use any units. A 28 x 24 key leaves an area
    // of 23 x 19, hence a square of 13.3.
    const auto side = juce::jmin (area.getWidth(), area.getHeight()) * 0.7f;
    g.setColour (ink);
    g.fillPath (glyph, glyph.getTransformToScaleToFit (area.withSizeKeepingCentre (side, side), true));
}
