#include "window/SlotButton.h"

#include "window/BarStyle.h"

namespace
{
    // A button whose value, read only, is the slot in use.
    class SlotAccessibility final : public juce::AccessibilityHandler
    {
    public:
        explicit SlotAccessibility (SlotButton& button)
            : juce::AccessibilityHandler (button, juce::AccessibilityRole::button,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&button] { button.triggerClick(); }),
                                          { std::make_unique<Value> (button) }),
              slotButton (button)
        {
        }

        juce::String getHelp() const override { return slotButton.getTooltip(); }

    private:
        class Value final : public juce::AccessibilityTextValueInterface
        {
        public:
            explicit Value (const SlotButton& buttonToRead) : button (buttonToRead) {}

            bool isReadOnly() const override { return true; }
            juce::String getCurrentValueAsString() const override { return SlotButton::nameOf (button.shown()); }
            void setValueAsString (const juce::String&) override {}

        private:
            const SlotButton& button;
        };

        SlotButton& slotButton;
    };
}

SlotButton::SlotButton()
    : BarButton ("A/B", "A/B", "Switches between two sets of settings, A and B, to compare them.")
{
}

juce::String SlotButton::nameOf (EditHistory::Slot slotToName)
{
    return slotToName == EditHistory::Slot::a ? "Settings A" : "Settings B";
}

void SlotButton::show (EditHistory::Slot slotInUse)
{
    if (slotInUse == slot)
        return;

    slot = slotInUse;
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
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

    const auto left = area.removeFromLeft (area.getWidth() / 2.0f);
    paintLetter (EditHistory::Slot::a, "A", left);
    paintLetter (EditHistory::Slot::b, "B", area);
}

std::unique_ptr<juce::AccessibilityHandler> SlotButton::createAccessibilityHandler()
{
    return std::make_unique<SlotAccessibility> (*this);
}
