#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A key of the bar above the face: dark with a thin outline, lighter under the mouse and while
// pressed, dim while it cannot act, ringed in green while Tab has put the keyboard focus on it.
// Drawn with fonts and paths only, so it stays sharp at every scale of the window.
class BarButton : public juce::Button
{
public:
    BarButton (const juce::String& buttonText, const juce::String& accessibleTitle, const juce::String& tooltip);

protected:
    // What the key shows inside its outline, in the ink of its state; by default its text.
    virtual void paintContent (juce::Graphics&, juce::Rectangle<float> area, juce::Colour ink);

private:
    void paintButton (juce::Graphics&, bool underMouse, bool down) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // A mouse click focuses the key too; only the keyboard's user needs to see where the focus is.
    bool focusedByKeyboard = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};

// A key showing a glyph, a filled path fitted into its middle.
class GlyphButton : public BarButton
{
public:
    GlyphButton (const juce::Path& glyph, const juce::String& accessibleTitle, const juce::String& tooltip);

private:
    void paintContent (juce::Graphics&, juce::Rectangle<float> area, juce::Colour ink) override;

    const juce::Path glyph;
};
