#pragma once

#include "PluginProcessor.h"
#include "window/BarButton.h"
#include "window/SlotButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A and B: one button toggles between two sets of settings, two copy one onto the other; undo and
// redo of what the window changed. 240 x 40 at 100 %. The keys follow the history however it
// changed (these keys, the editor's shortcuts, a preset, a knob).
class CompareBar : public juce::Component,
                   private juce::ChangeListener
{
public:
    explicit CompareBar (HalvekAudioProcessor&);
    ~CompareBar() override;

    // The shortcuts the tooltips name (the editor handles them, and Ctrl+Y too): Ctrl, or Cmd on macOS.
    inline static const juce::KeyPress undoKey { 'z', juce::ModifierKeys::commandModifier, 0 };
    inline static const juce::KeyPress redoKey { 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0 };

    void paint (juce::Graphics&) override;
    void resized() override;

    SlotButton& getSlotButton() noexcept { return slotButton; }
    juce::Button& getCopyAToBButton() noexcept { return copyAToBButton; }
    juce::Button& getCopyBToAButton() noexcept { return copyBToAButton; }
    juce::Button& getUndoButton() noexcept { return undoButton; }
    juce::Button& getRedoButton() noexcept { return redoButton; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void update();

    EditHistory& history;

    SlotButton slotButton;
    BarButton copyAToBButton, copyBToAButton;
    GlyphButton undoButton, redoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareBar)
};
