#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <tuple>

// Input and output peak with their held peaks, and the output's level minus the input's, read
// from the processor's meters by a timer on the message thread. 64 x 400 at 100 %: the difference
// at the top, the two bars on one dB scale under it, each bar's held peak in figures below.
class MeterStrip : public juce::Component, private juce::Timer
{
public:
    explicit MeterStrip (HalvekAudioProcessor&);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The bars' scale, in dBFS, top to bottom.
    static constexpr float topDecibels = 6.0f, bottomDecibels = -60.0f;

    // "-6.0", "+0.3", "0.0" (one decimal, the sign of what is shown), or "--" for silence.
    static juce::String peakText (float gain);
    static juce::String differenceText (float decibels, bool silent);

    // Where a level sits on the bars' scale, in the strip's own coordinates.
    static float levelY (float gain) noexcept;

    // An area of the strip (a bar with its figures, or the difference) that a tooltip and a screen
    // reader name and read; the strip paints it.
    class Readout : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Readout (const juce::String& title, const juce::String& tooltip, std::function<juce::String()> value);

        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        std::function<juce::String()> value;
    };

private:
    // What the strip shows; a tick repaints only when this changes.
    struct Readings
    {
        float inPeak = 0.0f, inHeld = 0.0f, outPeak = 0.0f, outHeld = 0.0f;
        float difference = 0.0f;
        bool differenceSilent = true;

        auto tied() const noexcept { return std::tie (inPeak, inHeld, outPeak, outHeld, difference, differenceSilent); }
        bool operator!= (const Readings& other) const noexcept { return tied() != other.tied(); }
    };

    void timerCallback() override;
    Readings read() const noexcept;

    void paintScale (juce::Graphics&) const;
    void paintBar (juce::Graphics&, juce::Rectangle<float> bar, float peak, float held) const;

    HalvekAudioProcessor& processor;
    Readings shown;

    juce::Rectangle<float> inBar, outBar;
    Readout input, output, difference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterStrip)
};
