/*
 * Fills the menu with sizes whose item IDs are the percentages themselves, so a choice becomes a
 * scale by dividing by 100: ID 150 gives 1.5.
 */
#include "window/SizeMenu.h"

SizeMenu::SizeMenu()
    : juce::ComboBox ("Window size")
{
    for (const auto percent : percentages)
        addItem (juce::String (percent) + " %", percent);

    setTitle ("Window size");
    setTooltip ("The window's size; dragging its lower right corner sizes it too.");

    onChange = [this]
    {
        // The ID is 0 when show() has put in a size outside the list, such as 133 %.
        if (const auto percent = getSelectedId(); percent != 0 && onScaleChosen != nullptr)
            onScaleChosen (static_cast<float> (percent) / 100.0f);
    };
}

void SizeMenu::show (float scale)
{
    const auto percent = juce::roundToInt (scale * 100.0f);

    if (std::find (std::begin (percentages), std::end (percentages), percent) != std::end (percentages))
        setSelectedId (percent, juce::dontSendNotification);
    else
        setText (juce::String (percent) + " %", juce::dontSendNotification);
}
