/*
 * Drives the plug-in's meter strip from end to end: sine blocks go through the processor, the
 * processor's meters take their levels, the strip's timer picks them up, and the checks read the
 * result as text and as pixels. The fixture owns the processor and its editor, and its helpers
 * find a readout by title, read its accessible value and scan a snapshot for the lit part of a
 * bar. Audio must be played before messages are run, since the strip shows new levels only once
 * its timer has fired. The text formatting is tested apart, without a window.
 */
#include "MessageLoop.h"
#include "Parameters.h"
#include "window/PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // The strip in the real window, fed by the prepared processor as a host would feed it.
    class MeterStripTest : public ::testing::Test
    {
    protected:
        // The body runs after all members are built, so the editor already exists when the
        // processor is prepared.
        MeterStripTest() { processor.prepareToPlay (sampleRate, blockSize); }

        MeterStrip& strip() { return dynamic_cast<HalvekAudioProcessorEditor&> (*editor).getMeters(); }

        // Looks among the strip's direct children only. It returns a reference, so a missing title
        // has to throw, which GoogleTest reports as a failure of the running test.
        MeterStrip::Readout& readout (const juce::String& title)
        {
            for (auto* child : strip().getChildren())
                if (auto* found = dynamic_cast<MeterStrip::Readout*> (child); found != nullptr && found->getTitle() == title)
                    return *found;

            throw std::runtime_error ("no readout titled " + title.toStdString());
        }

        // What a screen reader reads (the handler a window on the desktop would ask for).
        std::unique_ptr<juce::AccessibilityHandler> accessible (const juce::String& title)
        {
            // Asked for directly, because the editor is never put on the desktop here. The handler
            // refers to the readout and must not outlive the editor.
            auto handler = readout (title).createAccessibilityHandler();
            if (handler->getValueInterface() == nullptr)
                throw std::runtime_error ("no readable value on " + title.toStdString());

            return handler;
        }

        juce::String shown (const juce::String& title) { return accessible (title)->getValueInterface()->getCurrentValueAsString(); }

        // A sine at 997 Hz, or silence, through processBlock for the given time.
        void play (float decibels, double seconds)
        {
            // processBlock works in place, so the sine is written afresh before each block.
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            // At the floor of -200 dB the gain is exactly 0, so play (-200.0f, ...) sends true
            // digital silence.
            const auto amplitude = juce::Decibels::decibelsToGain (decibels, -200.0f);

            // Whole blocks only, rounded up: 0.5 s is 24000 samples, which takes 47 blocks or
            // 24064 samples.
            for (int done = 0; done < seconds * sampleRate; done += blockSize)
            {
                // The index runs on across blocks and calls, so the sine has no phase jump at a
                // block's edge.
                for (int i = 0; i < blockSize; ++i, ++sample)
                    for (int channel = 0; channel < 2; ++channel)
                        buffer.setSample (channel, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 997.0 * sample / sampleRate)));

                processor.processBlock (buffer, midi);
            }
        }

        // The timer's next look at the meters.
        bool showsSoon (const juce::String& title, const std::function<bool (const juce::String&)>& expected)
        {
            // The text changes only when the timer fires, and that needs the message loop to run;
            // reading it straight after play could still give the old value.
            return test::runMessagesUntil ([&] { return expected (shown (title)); });
        }

        juce::Image snapshot (float scale) { return strip().createComponentSnapshot (strip().getLocalBounds(), true, scale); }

        // The highest lit pixel down the middle of a bar (the trough and the navy are dark), or
        // the image's height when the bar is dark.
        static int litTop (const juce::Image& image, const juce::Component& column, float scale)
        {
            // The column is a direct child of the strip, so its bounds are already in the
            // snapshot's coordinates and need only the scale.
            const auto x = juce::roundToInt (column.getBounds().getCentreX() * scale);
            // The level of zero gain marks the foot of the bar, so anything drawn below it is not
            // taken for a lit pixel.
            const auto barBottom = juce::roundToInt (MeterStrip::levelY (0.0f) * scale);

            for (int y = juce::roundToInt (column.getY() * scale); y < barBottom; ++y)
                if (const auto c = image.getPixelAt (x, y); std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) > 90)
                    return y;

            return image.getHeight();
        }

        // The figure a reading shows, after its label: "peak -6.0 dBFS, held ..." gives -6.0.
        static float figureAfter (const juce::String& text, const juce::String& label)
        {
            // Parsing stops at the first character that is no part of a number, so the unit and
            // the rest of the text do no harm. A missing label gives 0.
            return text.fromFirstOccurrenceOf (label, false, false).trimStart().getFloatValue();
        }

        // Order matters: members are destroyed from the last to the first, so the editor goes
        // before its processor, and both before JUCE's GUI is shut down.
        juce::ScopedJuceInitialiser_GUI gui;
        HalvekAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
        long long sample = 0;
    };

    TEST_F (MeterStripTest, IsSixtyFourByFourHundredRightOfTheFace)
    {
        // In the editor's coordinates the strip spans x from 800 to 864 and y from 40 to 440.
        EXPECT_EQ (editor->getLocalArea (&strip(), strip().getLocalBounds()), juce::Rectangle<int> (800, 40, 64, 400));
    }

    TEST_F (MeterStripTest, EachMeterHasANameATooltipAndAReadOnlyValue)
    {
        struct Case
        {
            const char* title;
            const char* tooltipStart;
        };

        const Case cases[] {
            { "Input level", "Input peak in dBFS, before the saturation" },
            { "Output level", "Output peak in dBFS, after the saturation" },
            { "Output minus input", "Output level minus input level (RMS over 300 ms): what the saturation adds" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.title);
            const auto tooltip = readout (c.title).getTooltip();
            EXPECT_TRUE (tooltip.startsWith (c.tooltipStart)) << tooltip;
            const auto handler = accessible (c.title);
            EXPECT_EQ (handler->getTitle(), c.title);
            EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
            // Nothing has been played in this test, so each value is still at rest.
            EXPECT_EQ (shown (c.title), "silent");
        }
    }

    // The figures round to what they show; "-0.0" would read as a loss where there is none.
    TEST (MeterStripText, ShowsOneDecimalWithTheSignOfWhatItShows)
    {
        struct Case
        {
            float gain;
            const char* peak;
        };

        // 0.9995 is about -0.004 dB, which rounds to zero and must lose its minus sign; 1.1 is
        // about 0.83 dB and gets a plus.
        const Case peaks[] {
            { 0.0f, "--" },
            { 1.0f, "0.0" },
            { 0.5f, "-6.0" },
            { 0.9995f, "0.0" },
            { 1.1f, "+0.8" },
            { 1.0e-4f, "-80.0" },
        };

        for (const auto& c : peaks)
            EXPECT_EQ (MeterStrip::peakText (c.gain), c.peak) << c.gain;

        EXPECT_EQ (MeterStrip::differenceText (1.44f, false), "+1.4 dB");
        EXPECT_EQ (MeterStrip::differenceText (-0.04f, false), "0.0 dB");
        EXPECT_EQ (MeterStrip::differenceText (-2.96f, false), "-3.0 dB");
        // The flag wins over the number: with true, a difference of 0 reads as a dash and not as
        // "0.0 dB".
        EXPECT_EQ (MeterStrip::differenceText (0.0f, true), "--");
    }

    // A -6 dBFS sine with the output 3 dB down moves both bars up to their peaks and shows what
    // the output gain takes away; after silence long enough for the hold and the release, the
    // bars are dark again and the difference reads as silent.
    TEST_F (MeterStripTest, MovesWithASignalAndRestsAtSilence)
    {
        auto& outputGain = *processor.valueTreeState.getParameter (outputID);
        // Hosts set parameters in the range 0 to 1, so the -3 dB is converted first.
        outputGain.setValueNotifyingHost (outputGain.convertTo0to1 (-3.0f));

        const auto atRest = snapshot (1.0f);
        auto& inColumn = readout ("Input level");
        auto& outColumn = readout ("Output level");
        ASSERT_EQ (litTop (atRest, inColumn, 1.0f), atRest.getHeight());
        ASSERT_EQ (litTop (atRest, outColumn, 1.0f), atRest.getHeight());

        play (-6.0f, 0.5);
        ASSERT_TRUE (showsSoon ("Input level", [] (const juce::String& s) { return s == "peak -6.0 dBFS, held -6.0 dBFS"; }))
            << shown ("Input level");
        ASSERT_TRUE (showsSoon ("Output minus input", [] (const juce::String& s) { return s != "silent"; }));

        // Kept for the drawing check below as well, so text and bar are held against the same
        // peak.
        const auto outPeak = processor.outputMeter.peak();
        // 0.05 is half of the last decimal shown, the most that rounding can take away.
        EXPECT_NEAR (figureAfter (shown ("Output level"), "peak"), juce::Decibels::gainToDecibels (outPeak), 0.05f) << shown ("Output level");
        EXPECT_NEAR (figureAfter (shown ("Output level"), "held"), juce::Decibels::gainToDecibels (processor.outputMeter.heldPeak()), 0.05f);

        const auto difference = levelDifferenceDecibels (processor.inputMeter, processor.outputMeter);
        // The saturation also changes the difference, so the bound is looser than the 3 dB of the
        // output gain.
        EXPECT_LT (difference, -1.0f) << "the output gain does not show";
        EXPECT_NEAR (shown ("Output minus input").getFloatValue(), difference, 0.05f) << shown ("Output minus input");

        for (const auto scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (scale);
            const auto playing = snapshot (scale);
            // The tolerance grows with the scale: 1.5 pixels at scale 1 and 3 at scale 2, the same
            // distance on the strip.
            EXPECT_NEAR (litTop (playing, inColumn, scale), MeterStrip::levelY (processor.inputMeter.peak()) * scale, 1.5 * scale);
            EXPECT_NEAR (litTop (playing, outColumn, scale), MeterStrip::levelY (outPeak) * scale, 1.5 * scale);
        }

        // Long enough for the hold, then a fall from -6 to -100 dB, which is 94 dB at the release
        // rate, and half a second to spare.
        play (-200.0f, LevelMeter::holdSeconds + (-6.0 + 100.0) / LevelMeter::releaseDecibelsPerSecond + 0.5);

        for (const auto* title : { "Input level", "Output level", "Output minus input" })
            EXPECT_TRUE (showsSoon (title, [] (const juce::String& s) { return s == "silent"; })) << title << ": " << shown (title);

        const auto silent = snapshot (1.0f);
        EXPECT_EQ (litTop (silent, inColumn, 1.0f), silent.getHeight());
        EXPECT_EQ (litTop (silent, outColumn, 1.0f), silent.getHeight());
    }
}
