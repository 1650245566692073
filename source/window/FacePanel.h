#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The painted face with its seven knobs, 800 x 400 at 100 %: each knob sits on its disc in the
// artwork and is bound to its parameter, which holds every value.
class FacePanel : public juce::Component
{
public:
    explicit FacePanel (juce::AudioProcessorValueTreeState&);
    ~FacePanel() override;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FacePanel)
};
