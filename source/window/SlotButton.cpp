/*
 * Draws both letters in one key and lights the half of the slot in use; show() moves the light and
 * renames the key to match.
 */
#include "window/SlotButton.h"

#include "window/BarStyle.h"

namespace
{
    juce::String nameOf (EditHistory::Slot slot)
    {
        return slot == EditHistory::Slot::a ? "Settings A" : "Settings B";
    }
}

SlotButton::SlotButton()
    : BarButton ("A/B", nameOf (EditHistory::Slot::a), "Switches between two sets of settings, A and B, to compare them.")
{
}

void SlotButton::show (EditHistory::Slot slotInUse)
{
    // Showing the same slot again neither repaints nor makes a screen reader repeat the name.
    if (slotInUse == slot)
        return;

    slot = slotInUse;
    setTitle (nameOf (slot));
    repaint();

    // There may be no handler, for example while the key isn't in a window on screen.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

void SlotButton::paintContent (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink)
{
    g.setFont (juce::Font (BarStyle::textHeight + 1.0f, juce::Font::bold));

    const auto paintLetter = [&] (EditHistory::Slot letterSlot, const char* letter, juce::Rectangle<float> half)
    {
        const auto inUse = letterSlot == slot;

        if (inUse)
        {
            g.setColour (BarStyle::lit.withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
            g.fillRoundedRectangle (half.reduced (1.0f), BarStyle::cornerSize - 1.0f);
        }

        g.setColour (inUse ? ink : BarStyle::dimInk);
        g.drawText (letter, half, juce::Justification::centred, false);
    };

    // removeFromLeft also cuts that half off area, which leaves area as the right half for "B".
    const auto left = area.removeFromLeft (area.getWidth() / 2.0f);
    paintLetter (EditHistory::Slot::a, "A", left);
    paintLetter (EditHistory::Slot::b, "B", area);
}
