/*
 * Lets the user load, save and delete presets, and shows which one is in use. The arrows and the
 * menu's presets both end in load(). Saving runs through askForName(), saveAs() and, for a name
 * already taken, askToReplace() before save(); a refused name goes back to askForName(). The
 * dialogs do not block: each question returns at once and its callback carries on with the answer.
 * What the bar shows comes from the processor's presetInUse, which refresh() compares with the
 * current settings on every timer tick and after each load, save or delete.
 */
#include "window/PresetBar.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetName.h"

namespace
{
    using Kind = HalvekAudioProcessor::PresetInUse::Kind;

    constexpr int arrowWidth = 30, gap = 4, margin = 6;
    constexpr int refreshesPerSecond = 10;

    const juce::String saveTitle { "Save the settings as a preset" };
    const juce::String nameHint { "Its name is also its file's, in the folder VST3 hosts look in. Oversample is not saved." };
}

PresetBar::PresetBar (HalvekAudioProcessor& audioProcessor)
    : processor (audioProcessor)
{
    previous.setTitle ("Previous preset");
    previous.setTooltip ("The previous preset: the factory ones, then yours, round again.");
    next.setTitle ("Next preset");
    next.setTooltip ("The next preset: the factory ones, then yours, round again.");
    name.setTooltip ("The preset in use; click for the list, Save as and Delete. A * after the name: a setting "
                     "other than Oversample has moved since the preset was loaded.");

    // Menus are given a pointer to this look, not a copy, so it is a member that outlasts the call
    // that builds them.
    menuLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff011428));
    menuLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff1d4470));
    menuLook.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    menuLook.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffa8b8c8));

    // Left to right: the order Tab follows.
    addAndMakeVisible (previous);
    addAndMakeVisible (name);
    addAndMakeVisible (next);

    previous.onClick = [this] { step (-1); };
    next.onClick = [this] { step (1); };
    name.onClick = [this]
    {
        // Built anew at each click, so files added or removed since the last one are taken into
        // account. The call returns at once; the chosen item's action runs later.
        menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (name).withMinimumWidth (name.getWidth()));
    };

    // Fills in the name before the first timer tick, so the button does not start out blank.
    refresh();
    startTimerHz (refreshesPerSecond);
}

void PresetBar::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff011428), 0.0f, juce::Colour (0xff000d16),
                                                       static_cast<float> (getHeight())));
    g.fillAll();
}

void PresetBar::resized()
{
    // At 430 x 40 the margin leaves 418 x 28; two arrows of 30 leave 358, and the gap on both
    // sides leaves the name 350.
    auto area = getLocalBounds().reduced (margin);
    previous.setBounds (area.removeFromLeft (arrowWidth));
    next.setBounds (area.removeFromRight (arrowWidth));
    name.setBounds (area.reduced (gap, 0));
}

// The settings are compared rather than watched: an undo back to the preset's values clears the
// mark, and the audio thread, where hosts may move parameters, is never asked to do anything.
void PresetBar::refresh()
{
    name.show (PresetChoices::nameOf (processor.presetInUse), PresetChoices::isChanged (processor));
}

juce::PopupMenu PresetBar::menu()
{
    const auto offered = PresetChoices::offered();
    const auto& inUse = processor.presetInUse;
    // The items' actions run after this method has returned, possibly after the bar is deleted;
    // the pointer is then null and they do nothing.
    const juce::Component::SafePointer<PresetBar> bar (this);
    juce::PopupMenu result;
    result.setLookAndFeel (&menuLook);
    // Counted from 1, because a popup menu reports 0 when it is dismissed without a choice.
    int itemID = 1;

    const auto addChoice = [&] (const Choice& choice)
    {
        juce::PopupMenu::Item item (choice.name);
        // The action keeps its own copy of the choice, as the list it comes from ends with this
        // method.
        item.setID (itemID++).setTicked (choice.isInUse (inUse)).setAction ([bar, choice] { if (bar != nullptr) bar->load (choice); });
        result.addItem (item);
    };

    result.addSectionHeader ("Factory");
    auto choice = offered.choices.begin();

    // Relies on offered() listing the factory presets first: this loop stops at the first user
    // preset and the one below goes on from there.
    for (; choice != offered.choices.end() && choice->kind == Kind::factory; ++choice)
        addChoice (*choice);

    result.addSeparator();
    result.addSectionHeader ("Yours");

    // Only said when the folder was read without a problem; otherwise the reason further down
    // stands in its place.
    if (choice == offered.choices.end() && offered.problem.isEmpty())
        result.addItem (itemID++, "None yet: Save as... keeps the settings as one", false);

    for (; choice != offered.choices.end(); ++choice)
        addChoice (*choice);

    // Can follow presets that were listed, when only part of the folder could be read. Disabled,
    // as it is there to be read.
    if (offered.problem.isNotEmpty())
        result.addItem (itemID++, asSentence (offered.problem), false);

    result.addSeparator();
    result.addItem (juce::PopupMenu::Item ("Save as...").setID (itemID++).setAction ([bar]
    {
        // Looked up when the item is chosen. A user preset's name is suggested for saving over it;
        // a factory name is not, since saveAs() would refuse it.
        if (bar != nullptr)
            bar->askForName (bar->processor.presetInUse.kind == Kind::user ? bar->processor.presetInUse.name : juce::String(), {});
    }));

    if (inUse.kind == Kind::user)
        result.addItem (juce::PopupMenu::Item ("Delete \"" + inUse.name + "\"...").setID (itemID++).setAction ([bar]
        {
            if (bar != nullptr)
                bar->askToDelete();
        }));

    return result;
}

// With A in use and B damaged in the order A, B, C, the first step forward fails at B and leaves A
// in use; the second starts from B and reaches C. Starting from A again would meet B every time.
void PresetBar::step (int delta)
{
    const auto offered = PresetChoices::offered();
    const auto from = failedChoice ? HalvekAudioProcessor::PresetInUse { failedChoice->kind, failedChoice->name, {} }
                                   : processor.presetInUse;
    // The chosen item is a reference into the local list, which lives until load() has returned.
    load (PresetChoices::step (offered.choices, from, delta));
}

void PresetBar::load (const Choice& choice)
{
    // A failed load leaves presetInUse as it was, so the name shown is still that of the last
    // preset that loaded.
    if (const auto loaded = PresetChoices::load (processor, choice); loaded.failed())
    {
        failedChoice = choice;
        dialog.tell (dialogParent(), "The preset \"" + choice.name + "\" cannot be loaded", loaded.getErrorMessage());
    }
    else
    {
        failedChoice.reset();
    }

    // Shows the result now instead of up to a tenth of a second later.
    refresh();
}

// An empty problem means the first time of asking and shows the hint; otherwise the problem takes
// the hint's place. The callback can hold a plain this, because the dialog is a member and drops
// an answer once its window is gone.
void PresetBar::askForName (const juce::String& typed, const juce::String& problem)
{
    dialog.open (dialogParent(), saveTitle, problem.isEmpty() ? nameHint : asSentence (problem),
                 { { "Save", 1 }, { "Cancel", PresetDialog::cancelled } }, typed,
                 [this] (int result, const juce::String& presetName)
                 {
                     if (result != PresetDialog::cancelled)
                         saveAs (presetName);
                 });
}

// A refused name asks again with the rule it breaks, keeping what was typed; nothing is written.
void PresetBar::saveAs (const juce::String& presetName)
{
    // The name is checked against the rules before anything else, so that only one that passes is
    // turned into a file path below.
    if (const auto problem = PresetName::problem (presetName); problem.isNotEmpty())
        return askForName (presetName, problem);

    // As the renderer refuses --save-preset under these: its --preset NAME would give the factory one.
    if (findFactoryPreset (presetName) != nullptr)
        return askForName (presetName, "\"" + presetName + "\" is a factory preset's name; yours need names of their own");

    if (UserPresets::fileOf (presetName).exists())
        return askToReplace (presetName);

    // Nobody has agreed to a replacement on this path, so refusal is asked for in case the file
    // has appeared since the check above.
    save (presetName, UserPresets::IfExists::refuse);
}

void PresetBar::askToReplace (const juce::String& presetName)
{
    // The callback takes a copy of the name, since it runs after the caller's string may be gone.
    // Without a name field its text argument is empty and ignored.
    dialog.open (dialogParent(), "Replace \"" + presetName + "\"?",
                 "You have a preset of that name. Replacing it keeps the settings in use under it instead.",
                 { { "Replace", 1 }, { "Cancel", PresetDialog::cancelled } }, std::nullopt,
                 [this, presetName] (int result, const juce::String&)
                 {
                     if (result != PresetDialog::cancelled)
                         save (presetName, UserPresets::IfExists::replace);
                 });
}

void PresetBar::save (const juce::String& presetName, UserPresets::IfExists ifExists)
{
    // Only a save that succeeded makes the current settings the new reference, which clears the
    // changed mark; after a failure the old preset stays in use.
    if (const auto saved = UserPresets::save (processor, presetName, ifExists); saved.failed())
        dialog.tell (dialogParent(), "The preset \"" + presetName + "\" cannot be saved", saved.getErrorMessage());
    else
        PresetChoices::useCurrentSettingsAs (processor, Kind::user, presetName);

    refresh();
}

void PresetBar::askToDelete()
{
    // Copied, so that the file removed is the one the question names.
    const auto presetName = processor.presetInUse.name;
    dialog.open (dialogParent(), "Delete \"" + presetName + "\"?",
                 "Its file is removed from " + UserPresets::folder().getFullPathName() + ". The settings in use stay as they are.",
                 { { "Delete", 1 }, { "Cancel", PresetDialog::cancelled } }, std::nullopt,
                 [this, presetName] (int result, const juce::String&)
                 {
                     if (result == PresetDialog::cancelled)
                         return;

                     // Returns before presetInUse is cleared, so a preset whose file could not be
                     // removed is still shown as in use.
                     if (const auto removed = UserPresets::remove (presetName); removed.failed())
                         return dialog.tell (dialogParent(), "The preset \"" + presetName + "\" cannot be deleted", removed.getErrorMessage());

                     processor.presetInUse = {};
                     refresh();
                 });
}

// Over the whole window rather than the bar, so that a dialog has room; the bar alone has none.
juce::Component& PresetBar::dialogParent()
{
    // In the editor this is the component that carries the scale, so the dialog is scaled along
    // with everything else.
    if (auto* parent = getParentComponent())
        return *parent;

    return *this;
}
