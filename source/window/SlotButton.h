#pragma once

#include "EditHistory.h"
#include "window/BarButton.h"

// The A/B key: "A" and "B" side by side, the one in use lit in crimson. Its accessible name says
// which is in use, "Settings A" or "Settings B", so a screen reader hears the switch.
class SlotButton : public BarButton
{
public:
    SlotButton();

    void show (EditHistory::Slot);
    EditHistory::Slot shown() const noexcept { return slot; }

private:
    void paintContent (juce::Graphics&, juce::Rectangle<float> area, juce::Colour ink) override;

    EditHistory::Slot slot = EditHistory::Slot::a;
};
