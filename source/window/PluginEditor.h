#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Seven knobs over one painted face; every value lives in the processor's parameters.
class HalvekAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit HalvekAudioProcessorEditor (HalvekAudioProcessor&);
    ~HalvekAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    // The knob of a parameter, its text box carrying the parameter's unit.
    std::unique_ptr<Attachment> addKnob (juce::Slider&, const juce::String& parameterID);

    juce::Slider inputSlider, driveSlider, textureSlider, colorSlider, oversampleSlider, mixSlider, outputSlider;

    // Declared after the sliders, so each attachment is destroyed before the slider it holds on to.
    std::unique_ptr<Attachment> inputAttachment, driveAttachment, textureAttachment, colorAttachment,
                                oversampleAttachment, mixAttachment, outputAttachment;

    juce::AudioProcessorValueTreeState& valueTreeState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvekAudioProcessorEditor)
};
