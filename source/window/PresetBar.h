#pragma once

#include "PluginProcessor.h"
#include "window/PresetBarButtons.h"
#include "window/PresetChoices.h"
#include "window/PresetDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The preset in use, by name, marked once a setting leaves it; arrows, a menu of the factory bank
// and the user's own presets, Save as and Delete. 430 x 40 at 100 %. Every failure is one message
// in a dialog over the window; the settings and the files stay as they were.
class PresetBar : public juce::Component,
                  private juce::Timer
{
public:
    explicit PresetBar (HalvekAudioProcessor&);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The menu the name opens, as it would open now: each item runs its own action.
    juce::PopupMenu menu();

    juce::Button& previousButton() noexcept { return previous; }
    juce::Button& nextButton() noexcept { return next; }
    PresetBarButtons::Name& nameButton() noexcept { return name; }

    // The question or message over the window, if one is open.
    PresetDialog::Window* openDialog() const noexcept { return dialog.current(); }

private:
    using Choice = PresetChoices::Choice;

    void timerCallback() override { refresh(); }
    void refresh();

    void step (int delta);
    void load (const Choice&);
    void askForName (const juce::String& typed, const juce::String& problem);
    void saveAs (const juce::String& presetName);
    void askToReplace (const juce::String& presetName);
    void save (const juce::String& presetName, UserPresets::IfExists);
    void askToDelete();
    juce::Component& dialogParent();

    HalvekAudioProcessor& processor;
    PresetBarButtons::Arrow previous { "Previous preset", false }, next { "Next preset", true };
    juce::LookAndFeel_V4 menuLook; // the menu in the window's colours
    PresetBarButtons::Name name;
    PresetDialog dialog;

    // A preset that failed to load: the arrows go on from it, so one damaged file does not stop them.
    std::optional<Choice> failedChoice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
