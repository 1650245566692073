#pragma once

#include "PluginProcessor.h"
#include "window/CompareBar.h"
#include "window/FacePanel.h"
#include "window/MeterStrip.h"
#include "window/OversamplingNote.h"
#include "window/PresetBar.h"
#include "window/SizeMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's window: a bar of presets, A/B and undo over the painted face, meters beside it,
// the whole scaled together from 75 % to 200 % (by the corner, the size menu or the host). The
// values live in the processor's parameters; the window holds none of its own.
class HalvekAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer
{
public:
    explicit HalvekAudioProcessorEditor (HalvekAudioProcessor&);
    ~HalvekAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // The size in use as a scale of the window at 100 %.
    float scale() const noexcept { return currentScale; }
    void setScale (float);

    FacePanel& getFace() noexcept { return face; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    CompareBar& getCompareBar() noexcept { return compareBar; }
    MeterStrip& getMeters() noexcept { return meters; }
    SizeMenu& getSizeMenu() noexcept { return sizeMenu; }
    OversamplingNote& getOversamplingNote() noexcept { return oversamplingNote; }

private:
    // The aspect of the window at 100 %, within the scale limits. A size offered by a host or a
    // corner becomes the largest window that fits in it, so a host that keeps its own size never
    // crops the window.
    struct AspectConstrainer : juce::ComponentBoundsConstrainer
    {
        AspectConstrainer();
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool top, bool left, bool bottom, bool right) override;
    };

    void timerCallback() override;

    HalvekAudioProcessor& audioProcessor;

    // Every part at its size at 100 %; the editor scales this one component.
    juce::Component content;
    PresetBar presetBar;
    OversamplingNote oversamplingNote;
    CompareBar compareBar;
    SizeMenu sizeMenu;
    FacePanel face;
    MeterStrip meters;

    juce::TooltipWindow tooltips { this };
    AspectConstrainer aspectConstrainer;

    float currentScale = 1.0f;
    float rememberedScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvekAudioProcessorEditor)
};
