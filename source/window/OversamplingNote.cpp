/*
 * Composes one line of label text from two choice parameters and hides the label when that text is
 * empty; a change to either parameter runs update(), which reads both again.
 */
#include "window/OversamplingNote.h"

#include "Parameters.h"

OversamplingNote::OversamplingNote (juce::AudioProcessorValueTreeState& parameters)
    : colour (*parameters.getParameter (colorID)),
      oversampling (*parameters.getParameter (oversampleID)),
      colourWatch (colour, [this] (float) { update(); }),
      oversamplingWatch (oversampling, [this] (float) { update(); })
{
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colour (0xffffc060));
    setFont (juce::Font (13.0f));
    setTooltip (parameterFacts (oversampleID).purpose);
    // The attachments report later changes only, so the starting text is set here.
    update();
}

juce::String OversamplingNote::textFor (int colourChoice, int oversamplingChoice)
{
    const auto colours = parameterFacts (colorID).choices();
    if (colourChoice <= 0 || colourChoice >= colours.size() || oversamplingChoice <= 0)
        return {};

    // Choice 2 gives 1 << 2, so "x4".
    return colours[colourChoice] + "'s corners x" + juce::String (1 << oversamplingChoice);
}

void OversamplingNote::update()
{
    // The parameter holds 0 to 1; rounding keeps an index that converts to 1.9999 from becoming 1.
    const auto choiceOf = [] (juce::RangedAudioParameter& p) { return juce::roundToInt (p.convertFrom0to1 (p.getValue())); };
    const auto text = textFor (choiceOf (colour), choiceOf (oversampling));
    setText (text, juce::dontSendNotification);
    setVisible (text.isNotEmpty());
}
