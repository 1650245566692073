#include "window/PluginEditor.h"

#include "window/WindowLayout.h"
#include "window/WindowScale.h"

using namespace WindowLayout;

HalvekAudioProcessorEditor::HalvekAudioProcessorEditor (HalvekAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      presetBar (processorToEdit),
      oversamplingNote (processorToEdit.valueTreeState),
      compareBar (processorToEdit),
      face (processorToEdit.valueTreeState),
      meters (processorToEdit),
      rememberedScale (WindowScale::remembered())
{
    // Left to right, top to bottom: the order Tab follows.
    content.addAndMakeVisible (presetBar);
    content.addAndMakeVisible (oversamplingNote);
    content.addAndMakeVisible (compareBar);
    content.addAndMakeVisible (sizeMenu);
    content.addAndMakeVisible (face);
    content.addAndMakeVisible (meters);

    int x = 0;
    const auto placeInBar = [&x] (juce::Component& part, int partWidth)
    {
        part.setBounds (x, 0, partWidth, barHeight);
        x += partWidth;
    };
    placeInBar (presetBar, presetBarWidth);
    placeInBar (oversamplingNote, noteWidth);
    placeInBar (compareBar, compareBarWidth);
    placeInBar (sizeMenu, sizeMenuWidth);
    sizeMenu.setBounds (sizeMenu.getBounds().reduced (6, 8));
    face.setTopLeftPosition (0, barHeight);
    meters.setBounds (faceWidth, barHeight, meterWidth, faceHeight);
    content.setSize (width, height);
    addAndMakeVisible (content);

    sizeMenu.onScaleChosen = [this] (float chosen) { setScale (chosen); };

    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);

    // Hosts and the standalone window resize through the constrainer: the aspect stays the face's.
    setConstrainer (&aspectConstrainer);
    setResizable (true, true);

    // Last, so that resized() finds every part built.
    setScale (rememberedScale);
}

HalvekAudioProcessorEditor::~HalvekAudioProcessorEditor()
{
    if (isTimerRunning())
        timerCallback();
}

// Once a drag has come to rest, so the file is written once rather than at every step, and is
// written even if the host later ends without closing the window.
void HalvekAudioProcessorEditor::timerCallback()
{
    stopTimer();
    WindowScale::remember (currentScale);
    rememberedScale = currentScale;
}

HalvekAudioProcessorEditor::AspectConstrainer::AspectConstrainer()
{
    // Read by hosts that ask for the limits and the aspect rather than calling checkBounds.
    setSizeLimits (juce::roundToInt (width * smallestScale), juce::roundToInt (height * smallestScale),
                   juce::roundToInt (width * largestScale), juce::roundToInt (height * largestScale));
    setFixedAspectRatio (static_cast<double> (width) / height);
}

void HalvekAudioProcessorEditor::AspectConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                                                 const juce::Rectangle<int>&, bool top, bool left, bool bottom, bool right)
{
    // One edge dragged decides alone; a corner, or a size offered whole, gives the largest window
    // that fits in the rectangle. The parent's bounds are no limit: the corner of a window embedded
    // in a host's grows it, and the host follows.
    const auto across = bounds.getWidth() / static_cast<double> (width), down = bounds.getHeight() / static_cast<double> (height);
    const auto horizontal = left || right, vertical = top || bottom;
    auto fitting = horizontal && ! vertical ? across : vertical && ! horizontal ? down : juce::jmin (across, down);
    fitting = juce::jlimit (static_cast<double> (smallestScale), static_cast<double> (largestScale), fitting);
    const auto newWidth = juce::roundToInt (width * fitting), newHeight = juce::roundToInt (height * fitting);

    // The edges not being dragged stay where they are.
    if (left)
        bounds.setLeft (bounds.getRight() - newWidth);
    else
        bounds.setWidth (newWidth);

    if (top)
        bounds.setTop (bounds.getBottom() - newHeight);
    else
        bounds.setHeight (newHeight);
}

void HalvekAudioProcessorEditor::setScale (float newScale)
{
    newScale = WindowScale::sanitised (newScale);
    setSize (juce::roundToInt (width * newScale), juce::roundToInt (height * newScale));
}

void HalvekAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The navy of the face's top edge, behind the bar and the meters.
    g.fillAll (juce::Colour (0xff000d16));
}

void HalvekAudioProcessorEditor::resized()
{
    // The constrainer keeps the aspect, to within rounding; a size forced on the window anyway
    // leaves a margin rather than cropping it.
    currentScale = juce::jlimit (smallestScale, largestScale,
                                 juce::jmin (static_cast<float> (getWidth()) / width, static_cast<float> (getHeight()) / height));
    content.setTransform (juce::AffineTransform::scale (currentScale));
    sizeMenu.show (currentScale);

    if (currentScale != rememberedScale)
        startTimer (500);
}

bool HalvekAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The command key is Ctrl, or Cmd on macOS. Text boxes being edited keep these keys for their own text.
    using Mods = juce::ModifierKeys;
    auto& history = audioProcessor.editHistory;

    if (key == CompareBar::undoKey)
        return history.undo() || true;

    if (key == CompareBar::redoKey || key == juce::KeyPress ('y', Mods::commandModifier, 0))
        return history.redo() || true;

    return false;
}
