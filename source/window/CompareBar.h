#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A and B: one button toggles between two sets of settings, two copy one onto the other; undo and
// redo of what the window changed. 240 x 40 at 100 %.
class CompareBar : public juce::Component
{
public:
    explicit CompareBar (HalvekAudioProcessor&);

private:
    HalvekAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareBar)
};
