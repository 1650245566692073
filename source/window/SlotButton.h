#pragma once

#include "EditHistory.h"
#include "window/BarButton.h"

// The A/B key: "A" and "B" side by side, the one in use lit in crimson. A screen reader hears
// which is in use as the key's value, "Settings A" or "Settings B".
class SlotButton : public BarButton
{
public:
    SlotButton();

    void show (EditHistory::Slot);
    EditHistory::Slot shown() const noexcept { return slot; }

    static juce::String nameOf (EditHistory::Slot);

private:
    void paintContent (juce::Graphics&, juce::Rectangle<float> area, juce::Colour ink) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    EditHistory::Slot slot = EditHistory::Slot::a;
};
