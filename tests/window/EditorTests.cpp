/*
 * Checks the editor's face against the artwork it is painted on, and the knobs against the
 * parameters they control. One index ties everything together: entry i of the knobs table, child i
 * of the face and the parameter named in that entry belong to the same control, so the order must
 * match. Parameters are set through the processor and read back from sliders, value boxes or an
 * offscreen snapshot; typed text and double clicks travel the other way. One test replaces the
 * fixture's editor repeatedly while an audio thread runs, and the last needs no editor, as it
 * parses the embedded PNG.
 */
#include "BinaryData.h"
#include "HeapUsage.h"
#include "MessageLoop.h"
#include "Parameters.h"
#include "window/PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{
    struct Knob
    {
        // Holding the address means this table reads no string during static initialisation, when
        // the identifiers might not be constructed yet.
        const juce::String* id;
        // Measured in the face's 800 x 400 coordinates. The artwork has twice as many pixels each
        // way, so y = 179.5 here is 359 there.
        juce::Point<float> discCentre;
        float discRadius;
        juce::uint32 discColour;
    };

    // In the order the editor adds its sliders; the discs are where the artwork paints them.
    const Knob knobs[] {
        { &inputID, { 166.0f, 179.5f }, 76.0f, 0xffab0a22 },
        { &driveID, { 634.0f, 179.5f }, 76.0f, 0xffab0a22 },
        { &textureID, { 160.5f, 342.0f }, 29.0f, 0xff148b24 },
        { &colorID, { 280.0f, 342.0f }, 29.0f, 0xff148b24 },
        { &oversampleID, { 400.0f, 342.0f }, 29.0f, 0xff148b24 },
        { &mixID, { 519.0f, 342.0f }, 29.0f, 0xff148b24 },
        { &outputID, { 639.0f, 342.0f }, 29.0f, 0xff148b24 },
    };

    // The strip at the top of each slider's bounds that belongs to its value box; what remains
    // below is the knob itself.
    constexpr int textBoxHeight = 20;

    // Compares each channel separately and ignores alpha. With a tolerance of 2, a red of 0xab
    // (171) accepts 169 to 173.
    bool isClose (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // The threshold admits the dot's slightly blended edge pixels but not those where the disc's
    // colour clearly shows through.
    bool isThumbWhite (juce::Colour c)
    {
        return c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230;
    }

    class EditorTest : public ::testing::Test
    {
    protected:
        FacePanel& face()
        {
            return dynamic_cast<HalvekAudioProcessorEditor&> (*editor).getFace();
        }

        juce::Slider& slider (size_t index)
        {
            auto* s = dynamic_cast<juce::Slider*> (face().getChildComponent (static_cast<int> (index)));
            EXPECT_NE (s, nullptr);
            return *s;
        }

        // The slider's value box, which the look-and-feel makes as a label child.
        juce::Label& valueBox (size_t index)
        {
            for (auto* child : slider (index).getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return *label;

            // A function returning a reference cannot use ASSERT; GoogleTest reports the exception
            // as a failure of the running test.
            throw std::runtime_error ("slider without a value box");
        }

        juce::RangedAudioParameter& parameter (size_t index)
        {
            return *processor.valueTreeState.getParameter (*knobs[index].id);
        }

        // The raw value is in plain units such as decibels or a choice's index, whereas the
        // parameter's own getValue is normalised to 0 to 1.
        float plainValue (size_t index)
        {
            return processor.valueTreeState.getRawParameterValue (*knobs[index].id)->load();
        }

        void type (size_t index, const juce::String& text)
        {
            auto& box = valueBox (index);
            box.showEditor();
            auto* textEditor = box.getCurrentTextEditor();
            ASSERT_NE (textEditor, nullptr);
            textEditor->setText (text);
            // Return commits the text as a user would. The label then discards its text editor, so
            // the pointer must not be used after this.
            textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            test::runPendingMessages();
        }

        // The face alone, as it paints at 100 %.
        juce::Image snapshot()
        {
            return face().createComponentSnapshot (face().getLocalBounds());
        }

        juce::ScopedJuceInitialiser_GUI gui;
        HalvekAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    };

    // At 100 % the face is today's 800 x 400 window, pixel for pixel, under the bar.
    TEST_F (EditorTest, TheFaceIsEightHundredByFourHundredUnderTheBarAtOneHundredPercent)
    {
        ASSERT_NE (dynamic_cast<HalvekAudioProcessorEditor*> (editor.get()), nullptr);
        // The index lookups depend on the face having the seven sliders and no other children.
        EXPECT_EQ (face().getNumChildComponents(), 7);
        EXPECT_EQ (editor->getLocalArea (&face(), face().getLocalBounds()), juce::Rectangle<int> (0, 40, 800, 400));

        const auto faceAlone = snapshot();
        ASSERT_EQ (faceAlone.getBounds(), juce::Rectangle<int> (800, 400));
        const auto inWindow = editor->createComponentSnapshot ({ 0, 40, 800, 400 });
        // The counter rises only for pixels that differ, and its value before the increment limits
        // the messages: with ten differing pixels, three are reported and the final check still
        // sees ten.
        int differing = 0;

        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 800; ++x)
                // Colour only: the artwork's last column covers 99 % of its pixels, which the face alone
                // leaves a shade short of opaque and the window shows over its background.
                if (faceAlone.getPixelAt (x, y).withAlpha (1.0f) != inWindow.getPixelAt (x, y).withAlpha (1.0f) && differing++ < 3)
                    ADD_FAILURE() << x << ", " << y << ": " << faceAlone.getPixelAt (x, y).toString() << " alone, "
                                  << inWindow.getPixelAt (x, y).toString() << " in the window";

        EXPECT_EQ (differing, 0);
    }

    // At both ends of its travel and at its default, each knob's white dot stays inside its disc,
    // and the disc's own colour shows at its centre.
    TEST_F (EditorTest, KnobsSitOnTheirDiscs)
    {
        // The empty optional stands for each parameter's own default, which is looked up in the
        // loop below.
        for (const auto position : { std::optional (0.0f), std::optional<float>(), std::optional (1.0f) })
        {
            for (size_t i = 0; i < std::size (knobs); ++i)
                parameter (i).setValueNotifyingHost (position.value_or (parameter (i).getDefaultValue()));

            // No pump is needed first: a parameter set on the message thread moves its attached
            // slider at once, and only changes from other threads are posted.
            const auto image = snapshot();

            for (size_t i = 0; i < std::size (knobs); ++i)
            {
                SCOPED_TRACE (*knobs[i].id + " at " + (position ? juce::String (*position) : "default"));
                const auto& knob = knobs[i];
                const auto knobArea = slider (i).getBounds().withTrimmedTop (textBoxHeight);
                const auto centre = knobArea.getCentre();
                EXPECT_TRUE (isClose (image.getPixelAt (centre.x, centre.y), juce::Colour (knob.discColour), 2))
                    << image.getPixelAt (centre.x, centre.y).toDisplayString (false);
                int thumbPixels = 0;

                for (int y = knobArea.getY(); y < knobArea.getBottom(); ++y)
                    for (int x = knobArea.getX(); x < knobArea.getRight(); ++x)
                        if (isThumbWhite (image.getPixelAt (x, y)))
                        {
                            ++thumbPixels;
                            // Half a pixel is added to measure from the pixel's middle. For Input,
                            // pixel (166, 179) has its middle at (166.5, 179.5), half a pixel from
                            // the disc's centre and well within the radius of 76.
                            EXPECT_LT (knob.discCentre.getDistanceFrom ({ x + 0.5f, y + 0.5f }), knob.discRadius)
                                << "white at " << x << ", " << y;
                        }

                // Without a minimum, a knob that painted no dot would pass the distance check
                // above.
                EXPECT_GT (thumbPixels, 20);
            }
        }
    }

    TEST_F (EditorTest, ValueBoxesShowTheDefaultsWithTheirUnits)
    {
        // A value of exactly zero decibels is shown without decimals, unlike 3.5, which reads 3.50
        // dB.
        const juce::StringArray expected { "0 dB", "0 dB", "50.00 %", "N", "OFF", "100.00 %", "0 dB" };

        for (size_t i = 0; i < std::size (knobs); ++i)
        {
            EXPECT_EQ (valueBox (i).getText(), expected[static_cast<int> (i)]);
            EXPECT_TRUE (valueBox (i).isEditable());
        }
    }

    TEST_F (EditorTest, TypedValuesGoThroughTheParameterText)
    {
        struct Case
        {
            size_t knob;
            float startValue; // normalised, away from the expected result
            const char* typed;
            float expectedValue;
            const char* expectedText;
        };

        // Units are optional on input, text without a number gives 0, and 30 for Output is limited
        // to 24. Choices are matched by name whatever the case, so "off" gives index 0 and "8x"
        // index 3.
        const Case cases[] {
            { 0, 0.2f, "3.5 dB", 3.5f, "3.50 dB" },
            { 0, 0.2f, "3.5", 3.5f, "3.50 dB" },
            { 0, 0.9f, "abc", 0.0f, "0 dB" },
            { 6, 0.5f, "30", 24.0f, "24.00 dB" },
            { 2, 0.0f, "12.5 %", 12.5f, "12.50 %" },
            { 3, 0.0f, "R", 1.0f, "R" },
            { 4, 0.0f, "8x", 3.0f, "8x" },
            { 4, 0.5f, "off", 0.0f, "OFF" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (*knobs[c.knob].id + " typed " + c.typed);
            parameter (c.knob).setValueNotifyingHost (c.startValue);
            type (c.knob, c.typed);

            // Checks both ends of the path: the value that reached the parameter, and the box
            // rewritten in the parameter's own format.
            EXPECT_FLOAT_EQ (plainValue (c.knob), c.expectedValue);
            EXPECT_EQ (valueBox (c.knob).getText(), c.expectedText);
        }
    }

    TEST_F (EditorTest, DoubleClickReturnsEachKnobToItsDefault)
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource();

        for (size_t i = 0; i < std::size (knobs); ++i)
        {
            SCOPED_TRACE (*knobs[i].id);
            auto& knob = slider (i);
            auto& param = parameter (i);
            // Starts far from the default, so a double click that did nothing would fail: a
            // default of 1.0 starts from 0.0, one of 0.5 from 1.0.
            param.setValueNotifyingHost (param.getDefaultValue() > 0.5f ? 0.0f : 1.0f);

            const auto centre = knob.getLocalBounds().getCentre().toFloat();
            const auto now = juce::Time::getCurrentTime();
            // Given straight to the slider with a click count of 2, no buttons held and no drag.
            knob.mouseDoubleClick ({ mouse, centre, {}, juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                     juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                     &knob, &knob, now, centre, now, 2, false });

            EXPECT_FLOAT_EQ (param.getValue(), param.getDefaultValue());
        }
    }

    TEST_F (EditorTest, AParameterSetOnAnotherThreadMovesItsKnobThroughTheMessageLoop)
    {
        auto& drive = slider (1);
        std::thread automation ([this] { parameter (1).setValueNotifyingHost (0.5f); });
        automation.join();

        // The join makes the parameter's change complete, yet this thread has not run its message
        // loop, so a correct knob still stands at its old value.
        EXPECT_EQ (drive.getValue(), 0.0) << "the knob moved off the message thread";

        test::runPendingMessages();
        EXPECT_DOUBLE_EQ (drive.getValue(), 12.0);
        EXPECT_EQ (valueBox (1).getText(), "12.00 dB");
    }

    TEST_F (EditorTest, OpeningAndClosingEditorsDuringPlaybackLeaksNothing)
    {
        constexpr int blockSize = 256;
        editor.reset(); // the processor hands out its open editor instead of a new one
        processor.prepareToPlay (48000.0, blockSize);

        std::atomic<bool> playing { true };
        // This thread may touch only the processor. The helpers that reach into the editor are off
        // limits here, since the message thread keeps destroying and replacing it. Until the join
        // below, no ASSERT may leave the test either, as destroying a running std::thread ends the
        // program.
        std::thread audio ([this, &playing]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            // Automation from the audio thread, as some hosts deliver it, keeps the open editor's
            // knobs busy. Two values only, so the text caches fill during the warm-up.
            for (int block = 0; playing.load(); ++block)
            {
                buffer.clear();
                parameter (1).setValueNotifyingHost (block % 2 == 0 ? 0.25f : 0.75f);
                processor.processBlock (buffer, midi);
            }
        });

        // The first pump delivers the automation to the open editor's knobs; the second delivers
        // whatever was still queued when it closed, which must find nothing to update.
        const auto openPaintAndClose = [this]
        {
            editor.reset (processor.createEditorIfNeeded());
            snapshot();
            test::runPendingMessages();
            editor.reset();
            test::runPendingMessages();
        };

        // JUCE's image, glyph and text caches grow over the first editors, to a bound.
        for (int i = 0; i < 20; ++i)
            openPaintAndClose();

        const auto before = test::liveHeapBytes();
        editor.reset (processor.createEditorIfNeeded());
        // Measuring one open editor gives the limit below a unit that follows the platform and the
        // build.
        const auto oneEditor = test::liveHeapBytes() - before;
        editor.reset();

        for (int i = 0; i < 50; ++i)
            openPaintAndClose();

        // Playback must stop and the queue drain before the final reading, or allocations in
        // flight would count as growth.
        playing = false;
        audio.join();
        test::runPendingMessages();

        // Fifty leaked editors, or fifty sets of leaked attachments, would far exceed this.
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        // A reading of zero or less would mean the heap count is useless and the limit below says
        // nothing.
        EXPECT_GT (oneEditor, 0);
        // If one editor takes 1 MB, growth up to 2 MB passes, which leaves room for allocator
        // drift, while fifty leaked editors would add 50 MB.
        EXPECT_LT (test::liveHeapBytes(), before + 2 * oneEditor) << "one open editor takes " << oneEditor << " bytes";
    }

    // The face as compiled in: decoders and hosts rely on its header.
    TEST (Artwork, IsASixteenHundredByEightHundredRgbPngAtNinetySixDpi)
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::artwork_png);
        const auto size = static_cast<size_t> (BinaryData::artwork_pngSize);
        const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        ASSERT_GT (size, 64u);
        ASSERT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);

        struct Chunk
        {
            // A chunk's data points into the embedded bytes, and its size leaves out the 12 bytes
            // of framing around the data.
            juce::String type;
            const juce::uint8* data;
            juce::uint32 size;
        };

        std::vector<Chunk> chunks;

        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes is the
        // smallest. The header chunk starts at 8 with 13 data bytes, which puts the next one at 8
        // + 12 + 13 = 33.
        for (size_t offset = sizeof (signature); offset + 12 <= size;)
        {
            const auto length = juce::ByteOrder::bigEndianInt (bytes + offset);
            // Must come before the CRC is computed, as a wrong length would send the reads past
            // the end of the array.
            ASSERT_LE (offset + 12 + length, size);
            // The CRC covers the type and the data but not the length, hence the start at offset +
            // 4 and the 4 extra bytes.
            const auto crc = crc32 (0, bytes + offset + 4, length + 4);
            EXPECT_EQ (crc, juce::ByteOrder::bigEndianInt (bytes + offset + 8 + length)) << "bad CRC";
            chunks.push_back ({ juce::String (reinterpret_cast<const char*> (bytes + offset + 4), 4), bytes + offset + 8, length });
            offset += 12 + length;
        }

        ASSERT_FALSE (chunks.empty());
        const auto& header = chunks.front();
        ASSERT_EQ (header.type, "IHDR");
        // Guards the reads below, which go up to byte 12 of the header.
        ASSERT_EQ (header.size, 13u);
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (header.data), 1600u);
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (header.data + 4), 800u);
        EXPECT_EQ (header.data[8], 8) << "bit depth";
        EXPECT_EQ (header.data[9], 2) << "colour type: RGB without alpha";
        EXPECT_EQ (header.data[12], 0) << "interlace";

        const auto isType = [] (const char* type) { return [type] (const Chunk& c) { return c.type == type; }; };
        const auto physical = std::find_if (chunks.begin(), chunks.end(), isType ("pHYs"));
        ASSERT_NE (physical, chunks.end());
        EXPECT_LT (physical, std::find_if (chunks.begin(), chunks.end(), isType ("IDAT"))) << "pHYs must precede the image data";
        ASSERT_EQ (physical->size, 9u);
        // The density is stored per metre: 3780 x 0.0254 is about 96 pixels per inch.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (physical->data), 3780u);
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (physical->data + 4), 3780u);
        EXPECT_EQ (physical->data[8], 1) << "unit: metre";
        EXPECT_EQ (chunks.back().type, "IEND");

        // Decoding the whole image confirms that the pixel data agrees with the header fields
        // checked above.
        const auto image = juce::PNGImageFormat::loadFrom (BinaryData::artwork_png, size);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (1600, 800));
        EXPECT_FALSE (image.hasAlphaChannel());
    }
}
