#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset in use, by name, marked once a setting leaves it; arrows, a menu of the factory bank
// and the user's own presets, Save as and Delete. 430 x 40 at 100 %.
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (HalvekAudioProcessor&);

private:
    HalvekAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
