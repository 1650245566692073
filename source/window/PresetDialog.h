#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The preset bar's questions and messages, one at a time, drawn inside the plug-in's window: a
// panel over a dimmed window, made a child of the window's content so that it scales with it and
// stays over it in every host, with no desktop window of its own (some hosts hide those behind
// theirs). Modal without a modal loop: the answer comes through a callback. Its owner's end
// closes it unanswered.
class PresetDialog
{
public:
    struct Choice
    {
        juce::String text;
        int result;
    };

    static constexpr int cancelled = 0;

    class Window : public juce::Component
    {
    public:
        Window (const juce::String& title, const juce::String& message, const std::vector<Choice>&,
                std::optional<juce::String> nameField);

        const juce::String& message() const noexcept { return text; }
        juce::TextEditor* nameField() noexcept { return field.get(); }
        juce::TextButton* button (const juce::String& text);

        void paint (juce::Graphics&) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        juce::Rectangle<int> panel() const;
        juce::TextLayout layoutOfText (float width) const;

        const juce::String text;
        std::unique_ptr<juce::TextEditor> field;
        juce::OwnedArray<juce::TextButton> buttons;
    };

    // Replaces the one open. The first choice answers Return, the last Escape; with a name field,
    // the answer carries what was typed in it.
    void open (juce::Component& parent, const juce::String& title, const juce::String& message,
               const std::vector<Choice>& choices, std::optional<juce::String> nameField,
               std::function<void (int result, const juce::String& typed)> onAnswer);

    // One message and OK.
    void tell (juce::Component& parent, const juce::String& title, const juce::String& message);

    Window* current() const noexcept { return window.get(); }

private:
    std::unique_ptr<Window> window;
};

// "the folder is a file" as a sentence: the first letter upper case, a full stop at the end.
juce::String asSentence (const juce::String& text);
