#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A short note in the bar while a colour other than N runs oversampled: its filters, designed for
// the host's rate, then sit higher by the oversampling factor, which surprises new users.
class OversamplingNote : public juce::Label
{
public:
    explicit OversamplingNote (juce::AudioProcessorValueTreeState&);

    // "R's corners x4", or empty.
    static juce::String textFor (int colour, int oversampling);

private:
    void update();

    juce::RangedAudioParameter& colour;
    juce::RangedAudioParameter& oversampling;
    juce::ParameterAttachment colourWatch, oversamplingWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OversamplingNote)
};
