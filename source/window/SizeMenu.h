#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The window's size as a percentage: a menu of sizes, which also shows a size reached by dragging
// the window's corner.
class SizeMenu : public juce::ComboBox
{
public:
    SizeMenu();

    static constexpr int percentages[] { 75, 100, 125, 150, 175, 200 };

    // Shows the scale in use, without calling onScaleChosen.
    void show (float scale);

    std::function<void (float)> onScaleChosen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SizeMenu)
};
