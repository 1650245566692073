/*
 * Shows one question or message at a time as a modal panel over a parent component. open() builds
 * the window and returns; a button ends the modal state with its result, and the callback then
 * reads the typed name, removes the window and hands both to onAnswer. Keys lead to the same
 * buttons, so every answer takes that one path. Painting and layout both start from panel(), which
 * measures the message, so text and controls keep to the same frame.
 */
#include "window/PresetDialog.h"

namespace
{
    constexpr int panelWidth = 440, padding = 18, titleHeight = 24, fieldHeight = 26, buttonHeight = 26, buttonWidth = 90;
    const juce::Colour panelColour { 0xff011428 }, edgeColour { 0xff2c4a68 }, quietText { 0xffc8d4e0 };

    juce::Font titleFont() { return juce::Font (17.0f, juce::Font::bold); }
    juce::Font messageFont() { return juce::Font (14.0f); }
}

// The order of the choices matters: the first answers Return and the last Escape. No nameFieldText
// means no field, while an empty string gives an empty field.
PresetDialog::Window::Window (const juce::String& title, const juce::String& message, const std::vector<Choice>& choices,
                              std::optional<juce::String> nameFieldText)
    : juce::Component (title), text (message)
{
    setTitle (title);
    setDescription (message);
    setWantsKeyboardFocus (true);

    // Tab goes round the dialog's own controls while it is open.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    if (nameFieldText)
    {
        field = std::make_unique<juce::TextEditor> ("Preset name");
        field->setTitle ("Preset name");
        field->setTooltip ("The preset's name, which is also its file's name.");
        field->setText (*nameFieldText, false);
        field->setFont (juce::Font (15.0f));
        field->setIndents (6, 4);
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0a2036));
        field->setColour (juce::TextEditor::outlineColourId, edgeColour);
        field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
        field->setColour (juce::TextEditor::textColourId, juce::Colours::white);
        addAndMakeVisible (*field);
    }

    for (const auto& choice : choices)
    {
        auto* button = buttons.add (std::make_unique<juce::TextButton> (choice.text));
        button->setTitle (choice.text);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0a2036));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        // Ending the modal state delivers the result later, not within this call, so the window is
        // not deleted while its own button is still handling the click.
        button->onClick = [this, result = choice.result] { exitModalState (result); };
        addAndMakeVisible (button);
    }

    // A text editor with the focus takes Return and Escape for itself, so the window's
    // keyPressed() would not see them.
    if (field != nullptr && ! buttons.isEmpty())
    {
        field->onReturnKey = [this] { buttons.getFirst()->triggerClick(); };
        field->onEscapeKey = [this] { buttons.getLast()->triggerClick(); };
    }
}

// Matches the whole text, case included; null when there is no such button.
juce::TextButton* PresetDialog::Window::button (const juce::String& buttonText)
{
    for (auto* b : buttons)
        if (b->getButtonText() == buttonText)
            return b;

    return nullptr;
}

// Used for both measuring and drawing, so the lines break in the same places as long as the width
// is the same: 440 less twice the padding, 404.
juce::TextLayout PresetDialog::Window::layoutOfText (float width) const
{
    juce::AttributedString lines;
    lines.append (text, messageFont(), quietText);
    lines.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (lines, width);
    return layout;
}

juce::Rectangle<int> PresetDialog::Window::panel() const
{
    const auto textHeight = juce::roundToInt (layoutOfText (panelWidth - 2 * padding).getHeight());
    // One line of text 17 high gives 18 + 24 + 6 + 17 + 18 + 26 + 18 = 127; a name field adds 12 +
    // 26, making 165. The spaces here must match those that paint() and resized() take off.
    const auto height = padding + titleHeight + 6 + textHeight + (field != nullptr ? 12 + fieldHeight : 0) + 18 + buttonHeight + padding;
    // Never higher than the window itself, so the frame and the buttons stay in view even under a
    // long message.
    return getLocalBounds().withSizeKeepingCentre (panelWidth, juce::jmin (height, getHeight()));
}

void PresetDialog::Window::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.55f));

    const auto area = panel().toFloat();
    g.setColour (panelColour);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (edgeColour);
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);

    auto inside = area.reduced (padding);
    g.setColour (juce::Colours::white);
    g.setFont (titleFont());
    g.drawText (getName(), inside.removeFromTop (titleHeight), juce::Justification::centredLeft, true);
    inside.removeFromTop (6.0f);
    layoutOfText (inside.getWidth()).draw (g, inside);
}

void PresetDialog::Window::resized()
{
    auto inside = panel().reduced (padding);
    auto row = inside.removeFromBottom (buttonHeight);

    // Placed from the right, last choice first, so they read in the order given. Of the 404 inside
    // the padding, Cancel takes 314 to 404 and, after a gap of 8, Save takes 216 to 306.
    for (int i = buttons.size(); --i >= 0;)
    {
        buttons[i]->setBounds (row.removeFromRight (buttonWidth));
        row.removeFromRight (8);
    }

    // The 18 is the space above the buttons that panel() counts in.
    if (field != nullptr)
        field->setBounds (inside.withTrimmedBottom (18).removeFromBottom (fieldHeight));
}

// Serves the keys that no focused control has used. A focused button takes Return itself, so
// Return on Cancel cancels rather than pressing the first button.
bool PresetDialog::Window::keyPressed (const juce::KeyPress& key)
{
    // Without buttons, getFirst() and getLast() would be null.
    if (buttons.isEmpty())
        return false;

    if (key == juce::KeyPress::returnKey)
        buttons.getFirst()->triggerClick();
    else if (key == juce::KeyPress::escapeKey)
        buttons.getLast()->triggerClick();
    else
        return false;

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> PresetDialog::Window::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

void PresetDialog::open (juce::Component& parent, const juce::String& title, const juce::String& message,
                         const std::vector<Choice>& choices, std::optional<juce::String> nameField,
                         std::function<void (int, const juce::String&)> onAnswer)
{
    // A question still open is dropped without an answer: deleting its window empties the pointer
    // its callback checks.
    window.reset();
    window = std::make_unique<Window> (title, message, choices, nameField);
    window->setBounds (parent.getLocalBounds());
    // Before the modal state, because only a component on show can take the keyboard focus.
    parent.addAndMakeVisible (*window);

    const juce::Component::SafePointer<Window> shown (window.get());
    window->enterModalState (true, juce::ModalCallbackFunction::create ([this, shown, onAnswer] (int result)
    {
        // Called after the window is gone too, when its owner ended first: then nobody is asking.
        if (shown == nullptr)
            return;

        // Read before the window goes, since the field goes with it. The window is then removed
        // before onAnswer runs, because the answer may open the next dialog, which a later reset
        // would destroy.
        const auto typed = shown->nameField() != nullptr ? shown->nameField()->getText() : juce::String();
        window.reset();
        onAnswer (result, typed);
    }), false);

    // After entering the modal state, which gives the focus to the window. With everything
    // selected, typing replaces the suggested name.
    if (auto* field = window->nameField())
    {
        field->selectAll();
        field->grabKeyboardFocus();
    }
}

// The only button is both first and last, so Return and Escape both close the message.
void PresetDialog::tell (juce::Component& parent, const juce::String& title, const juce::String& message)
{
    open (parent, title, asSentence (message), { { "OK", 1 } }, std::nullopt, [] (int, const juce::String&) {});
}

juce::String asSentence (const juce::String& text)
{
    if (text.isEmpty())
        return text;

    // "disk full" becomes "Disk full."; text that already ends in one of these marks keeps its
    // ending.
    const auto first = juce::String::charToString (juce::CharacterFunctions::toUpperCase (text[0]));
    const auto ending = juce::String (".!?").containsChar (text.getLastCharacter()) ? juce::String() : juce::String (".");
    return first + text.substring (1) + ending;
}
