#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Input and output peak with their held peaks, and the output's level minus the input's, read
// from the processor's meters by a timer. 64 x 400 at 100 %.
class MeterStrip : public juce::Component
{
public:
    explicit MeterStrip (HalvekAudioProcessor&);

private:
    HalvekAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterStrip)
};
