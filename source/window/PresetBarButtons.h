#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's buttons, drawn with paths and fonts so that they stay sharp when the window is
// scaled: a dark field that lightens under the mouse, with a white ring while it has the keyboard focus.
namespace PresetBarButtons
{
    // The previous or next preset: a triangle pointing left or right.
    class Arrow : public juce::Button
    {
    public:
        Arrow (const juce::String& name, bool pointsRight);

    private:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        const bool right;
    };

    // The preset's name, which opens the menu: the name on the left, a chevron on the right, and
    // the name's mark in amber once the settings leave the preset's.
    class Name : public juce::Button
    {
    public:
        Name();

        // The name and its mark, also as the accessible title and description.
        void show (const juce::String& presetName, bool changed);
        bool showsChanged() const noexcept { return changed; }

        static constexpr const char* mark = " *";

    private:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        bool changed = false;
    };

    // The field every button sits in, shared with the bar's painting.
    void paintField (juce::Graphics&, juce::Rectangle<float> area, bool highlighted, bool down, bool focused);
}
