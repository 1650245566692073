#include "window/CompareBar.h"

#include "window/BarStyle.h"

namespace
{
    // A curved arrow pointing left, as undo icons draw it; mirrored, it points right for redo.
    juce::Path curvedArrow (bool pointingLeft)
    {
        juce::Path stem;
        stem.startNewSubPath (0.3f, 0.3f);
        stem.lineTo (0.6f, 0.3f);
        stem.addCentredArc (0.6f, 0.6f, 0.3f, 0.3f, 0.0f, 0.0f, juce::MathConstants<float>::pi, false);
        stem.lineTo (0.35f, 0.9f);

        juce::Path arrow;
        juce::PathStrokeType (0.13f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (arrow, stem);
        arrow.addTriangle (0.0f, 0.3f, 0.36f, 0.06f, 0.36f, 0.54f);

        if (! pointingLeft)
            arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

        return arrow;
    }

    // JUCE's name of a shortcut ("ctrl + shift + Z", or the Mac's symbols) as menus spell it: Ctrl+Shift+Z.
    juce::String shortcutText (const juce::KeyPress& key)
    {
        auto parts = juce::StringArray::fromTokens (key.getTextDescriptionWithIcons(), "+", {});

        for (auto& part : parts)
        {
            part = part.trim();
            part = part.substring (0, 1).toUpperCase() + part.substring (1);
        }

        return parts.joinIntoString ("+");
    }
}

CompareBar::CompareBar (HalvekAudioProcessor& audioProcessor)
    : history (audioProcessor.editHistory),
      copyAToBButton ("A to B", "Copy A to B", "Copies settings A onto B."),
      copyBToAButton ("B to A", "Copy B to A", "Copies settings B onto A."),
      undoButton (curvedArrow (true), "Undo", "Undo (" + shortcutText (undoKey) + ")"),
      redoButton (curvedArrow (false), "Redo", "Redo (" + shortcutText (redoKey) + ")")
{
    slotButton.onClick = [this] { history.toggleSlot(); };
    copyAToBButton.onClick = [this] { history.copyAToB(); };
    copyBToAButton.onClick = [this] { history.copyBToA(); };
    undoButton.onClick = [this] { history.undo(); };
    redoButton.onClick = [this] { history.redo(); };

    for (auto* key : std::initializer_list<juce::Component*> { &slotButton, &copyAToBButton, &copyBToAButton, &undoButton, &redoButton })
        addAndMakeVisible (key);

    history.getUndoManager().addChangeListener (this);
    update();
}

CompareBar::~CompareBar()
{
    history.getUndoManager().removeChangeListener (this);
}

void CompareBar::paint (juce::Graphics& g)
{
    g.fillAll (BarStyle::background);
}

// Left to right, all on one line, so Tab visits them in this order.
void CompareBar::resized()
{
    auto row = getLocalBounds().reduced (7, 8);
    const auto place = [&row] (juce::Component& key, int keyWidth, int gapAfter)
    {
        key.setBounds (row.removeFromLeft (keyWidth));
        row.removeFromLeft (gapAfter);
    };

    place (slotButton, 52, 6);
    place (copyAToBButton, 48, 4);
    place (copyBToAButton, 48, 8);
    place (undoButton, 28, 4);
    place (redoButton, 28, 0);
}

void CompareBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

// Every step, undone or redone, may change the slot in use as well as what can be undone.
void CompareBar::update()
{
    slotButton.show (history.activeSlot());
    undoButton.setEnabled (history.canUndo());
    redoButton.setEnabled (history.canRedo());
}
