#include "window/FacePanel.h"

#include "BinaryData.h"
#include "Parameters.h"

FacePanel::FacePanel (juce::AudioProcessorValueTreeState& parameters)
    : valueTreeState (parameters)
{
    inputAttachment      = addKnob (inputSlider, inputID);
    driveAttachment      = addKnob (driveSlider, driveID);
    textureAttachment    = addKnob (textureSlider, textureID);
    colorAttachment      = addKnob (colorSlider, colorID);
    oversampleAttachment = addKnob (oversampleSlider, oversampleID);
    mixAttachment        = addKnob (mixSlider, mixID);
    outputAttachment     = addKnob (outputSlider, outputID);

    // The discs are in the artwork: the knobs draw only their white thumb dot.
    auto& defaults = getLookAndFeel();
    defaults.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    defaults.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    defaults.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);

    setSize (800, 400);
}

FacePanel::~FacePanel() = default;

std::unique_ptr<FacePanel::Attachment> FacePanel::addKnob (juce::Slider& slider, const juce::String& parameterID)
{
    const auto& facts = parameterFacts (parameterID);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, slider.getTextBoxWidth(), slider.getTextBoxHeight());

    if (const juce::String suffix { facts.unit }; suffix.isNotEmpty())
        slider.setTextValueSuffix (suffix);

    // What a screen reader announces and a hovering mouse shows; the value comes from the slider.
    slider.setTitle (facts.name);
    slider.setTooltip (facts.purpose);
    slider.setWantsKeyboardFocus (true);
    addAndMakeVisible (slider);

    // The value box is a Tab stop of its own, for typing a value: it carries the knob's name and
    // purpose too (the slider copies a tooltip only into a box made after it was set).
    for (auto* child : slider.getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*> (child))
        {
            valueBox->setTitle (facts.name + juce::String (" value"));
            valueBox->setTooltip (facts.purpose);
        }

    // The attachment copies the parameter's range and value, so the first text already carries the suffix.
    return std::make_unique<Attachment> (valueTreeState, parameterID, slider);
}

void FacePanel::paint (juce::Graphics& g)
{
    g.drawImage (juce::ImageCache::getFromMemory (BinaryData::artwork_png, BinaryData::artwork_pngSize),
                 getLocalBounds().toFloat());
}

void FacePanel::resized()
{
    // Fixed positions: each knob's centre sits on its disc in the artwork.
    inputSlider.setBounds (79, 82, 174, 174);
    driveSlider.setBounds (548, 82, 174, 174);
    textureSlider.setBounds (121, 292, 80, 80);
    colorSlider.setBounds (241, 292, 80, 80);
    oversampleSlider.setBounds (360, 292, 80, 80);
    mixSlider.setBounds (480, 292, 80, 80);
    outputSlider.setBounds (599, 292, 80, 80);
}
