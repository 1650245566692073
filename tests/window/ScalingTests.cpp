/*
 * Drives the editor window to different sizes and checks what follows: by setScale, by bounds
 * passed through the constrainer, by the size menu and by the settings file a new window starts
 * from. The layout keeps unscaled units, so the expected pixel positions are those units times the
 * scale, compared with the parts' areas converted into window coordinates. The fixture opens a new
 * processor and editor for each of its tests, but the settings file outlives them and has to be
 * deleted between tests. The last test uses the same editor to check the oversampling note.
 */
#include "BinaryData.h"
#include "MessageLoop.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "window/PluginEditor.h"
#include "window/WindowLayout.h"
#include "window/WindowScale.h"

#include <gtest/gtest.h>

namespace
{
    // The cast is to a reference, so an editor of another type throws std::bad_cast and fails the
    // test. The pointer must not be null.
    HalvekAudioProcessorEditor& windowOf (std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        return dynamic_cast<HalvekAudioProcessorEditor&> (*editor);
    }

    // Converts from the part's own coordinates through its parents, transforms included, so the
    // result is in window pixels after scaling, unlike getBounds.
    juce::Rectangle<int> inWindow (juce::Component& window, juce::Component& part)
    {
        return window.getLocalArea (&part, part.getLocalBounds());
    }

    // The mean difference per channel, in steps of 255, between the face as the window paints it
    // and the artwork resampled to the same size, leaving out the knobs and their text boxes.
    double faceDifference (HalvekAudioProcessorEditor& window)
    {
        auto& face = window.getFace();
        const auto area = inWindow (window, face);
        // The snapshot's origin is the face's corner, so pixel (x, y) is the same spot in it, in
        // the resampled artwork and in the knob list.
        const auto painted = window.createComponentSnapshot (area);
        const auto artwork = juce::ImageCache::getFromMemory (BinaryData::artwork_png, BinaryData::artwork_pngSize)
                                 .rescaled (area.getWidth(), area.getHeight(), juce::Graphics::highResamplingQuality);
        juce::RectangleList<int> knobs;

        // Knob bounds are in face units and must be scaled to pixels. Rounding outwards and two
        // more pixels keep blended edges out of the sum: at 0.75, a span of 10 to 43 becomes 7.5
        // to 32.25, then 7 to 33, then 5 to 35.
        for (auto* knob : face.getChildren())
            knobs.add (face.getLocalArea (knob, knob->getLocalBounds()).toFloat()
                           .transformedBy (juce::AffineTransform::scale (window.scale())).getSmallestIntegerContainer().expanded (2));

        double sum = 0.0;
        int counted = 0;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                if (! knobs.containsPoint ({ x, y }))
                {
                    const auto a = painted.getPixelAt (x, y), b = artwork.getPixelAt (x, y);
                    sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
                    counted += 3;
                }

        // If the knobs covered the whole face this would be 0.0 / 0, a NaN, which fails the
        // caller's less-than check.
        return sum / counted;
    }

    class WindowScaleTest : public ::testing::Test
    {
    protected:
        // The fixture opens its editor before the test body runs, so a size left here would become
        // the next test's starting size.
        void TearDown() override { WindowScale::settingsFile().deleteFile(); }

        // Declared before the editor so that it is destroyed after it; the editor refers to its
        // processor.
        HalvekAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    };

    // Bar, face, knobs and text boxes scale together, and the face stays its artwork at that scale.
    TEST_F (WindowScaleTest, EveryPartScalesTogetherAndTheFaceStaysItsArtwork)
    {
        auto& window = windowOf (editor);

        for (const auto scale : { 1.0f, 0.75f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (scale * 100.0f) + " %");
            window.setScale (scale);
            EXPECT_EQ (window.getWidth(), juce::roundToInt (WindowLayout::width * scale));
            EXPECT_EQ (window.getHeight(), juce::roundToInt (WindowLayout::height * scale));
            EXPECT_EQ (window.getSizeMenu().getText(), juce::String (juce::roundToInt (scale * 100.0f)) + " %");

            // The casts give the list one element type; the three getters return different
            // component classes.
            for (juce::Component* part : { static_cast<juce::Component*> (&window.getPresetBar()), static_cast<juce::Component*> (&window.getFace()),
                                           static_cast<juce::Component*> (&window.getMeters()) })
            {
                const auto expected = part->getBounds().toFloat() * scale;
                EXPECT_LE (inWindow (window, *part).toFloat().getPosition().getDistanceFrom (expected.getPosition()), 1.0f);
                EXPECT_NEAR (inWindow (window, *part).getWidth(), expected.getWidth(), 1.0f);
            }

            for (auto* knob : window.getFace().getChildren())
            {
                const auto expected = window.getLocalArea (&window.getFace(), knob->getBounds()).toFloat();
                // This ties the knob to the requested scale. The expected centre comes from the
                // window's own conversion, so it alone would not notice a wrong scale.
                EXPECT_NEAR (inWindow (window, *knob).getWidth(), knob->getWidth() * scale, 1.0f);
                EXPECT_LE (inWindow (window, *knob).toFloat().getCentre().getDistanceFrom (expected.getCentre()), 1.0f);
            }

            // The same resampling gives the same pixels, to well under a step; a face drawn at the
            // wrong scale or place differs by tens.
            EXPECT_LT (faceDifference (window), 1.0);
        }
    }

    // The corner, and hosts through the VST3's size check, go through the constrainer.
    TEST_F (WindowScaleTest, TheCornerKeepsTheAspectWithinTheLimits)
    {
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_TRUE (editor->isResizable());

        struct Case
        {
            int width, height;
            float expectedScale;
        };

        // At 100 % the window is 864 x 440, and the smaller of the two ratios decides. For 1728 x
        // 700 they are 2.0 and 700 / 440 = 1.59; for 1000 x 2000 they are 1000 / 864 = 1.16 and
        // 4.55. The result is then held between 0.75 and 2.0.
        const Case cases[] {
            { 1296, 660, 1.5f },   // the aspect itself
            { 1728, 700, 1.59f },  // a wide drag: the largest window that fits
            { 1000, 2000, 1.16f }, // a tall one
            { 100, 100, 0.75f },   // below the smallest
            { 4000, 2000, 2.0f },  // beyond the largest
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
            auto bounds = juce::Rectangle<int> (c.width, c.height);
            // The flags stand for top, left, bottom and right, so this is a drag of the bottom
            // right corner. The call rewrites bounds in place, starting from the size the previous
            // case left.
            constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
            editor->setBounds (bounds);
            EXPECT_NEAR (windowOf (editor).scale(), c.expectedScale, 0.01f);
            EXPECT_NEAR (static_cast<double> (bounds.getWidth()) / bounds.getHeight(),
                         static_cast<double> (WindowLayout::width) / WindowLayout::height, 0.01);
        }
    }

    TEST_F (WindowScaleTest, TheMenuSizesTheWindow)
    {
        auto& menu = windowOf (editor).getSizeMenu();
        menu.setSelectedId (175);
        // The menu's ids are percentages, and JUCE's combo box reports a selection asynchronously,
        // so the window resizes only once the messages have run.
        test::runPendingMessages();
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (WindowLayout::width * 1.75f));
        EXPECT_FLOAT_EQ (windowOf (editor).scale(), 1.75f);
    }

    TEST_F (WindowScaleTest, ANewWindowOpensAtTheLastSize)
    {
        windowOf (editor).setScale (1.5f);
        editor.reset();
        EXPECT_TRUE (WindowScale::settingsFile().existsAsFile());

        // A separate processor, so the size has to come from the file and not from the first
        // processor's state.
        HalvekAudioProcessor another;
        std::unique_ptr<juce::AudioProcessorEditor> next { another.createEditorIfNeeded() };
        EXPECT_FLOAT_EQ (windowOf (next).scale(), 1.5f);
        EXPECT_EQ (next->getWidth(), 1296);
    }

    // The settings file is outside input: anything but a sane value opens the window at 100 %.
    TEST (WindowScaleFile, AnythingButASaneValueReadsAsOneHundredPercent)
    {
        const auto file = WindowScale::settingsFile();
        // The value goes in unescaped, so it must not contain a quote or markup.
        const auto valueFile = [] (const char* value)
        {
            return juce::String ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"scale\" val=\"") + value + "\"/></PROPERTIES>\n";
        };

        struct Case
        {
            const char* what;
            juce::String contents;
            float expected;
        };

        // Values out of range fall back to 1.0 and are not clamped: 0.5 does not become 0.75. The
        // huge file, about 1.6 million characters, holds a valid 1.5, so its 1.0 is due to the
        // length.
        const Case cases[] {
            { "a sane value", valueFile ("1.25"), 1.25f },
            { "below the smallest", valueFile ("0.5"), 1.0f },
            { "beyond the largest", valueFile ("1e9"), 1.0f },
            { "not a number", valueFile ("nan"), 1.0f },
            { "text", valueFile ("big"), 1.0f },
            { "not XML", "\x01\x02garbage", 1.0f },
            { "a huge file", valueFile ("1.5") + juce::String::repeatedString ("<!-- padding -->", 100000), 1.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (c.contents));
            EXPECT_FLOAT_EQ (WindowScale::remembered (file), c.expected);
        }

        // A folder where the file should be: nothing to read, and nothing is written.
        ASSERT_TRUE (file.deleteFile());
        // The file had to be deleted first, as a folder cannot be created over it.
        ASSERT_TRUE (file.createDirectory());
        EXPECT_FLOAT_EQ (WindowScale::remembered (file), 1.0f);
        EXPECT_FALSE (WindowScale::remember (1.5f, file));
        EXPECT_TRUE (file.isDirectory());
        // This test has no fixture to clean up, and a folder left here would stop later windows
        // from saving their size.
        file.deleteRecursively();
    }

    TEST (OversamplingNote, ShowsWhileAColourOtherThanNRunsOversampled)
    {
        struct Case
        {
            int colour, oversampling;
            const char* expected;
        };

        // The factor is two to the power of the oversampling choice: 1 gives x2, 2 gives x4 and 4
        // gives x16. Colour 0 or choice 0 leaves the note empty.
        const Case cases[] {
            { 0, 0, "" }, { 0, 4, "" }, { 1, 0, "" }, { 1, 2, "R's corners x4" }, { 2, 1, "S's corners x2" }, { 3, 4, "O's corners x16" },
        };

        HalvekAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
        auto& note = windowOf (editor).getOversamplingNote();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.colour) + ", " + juce::String (c.oversampling));
            for (const auto& [id, choice] : { std::pair (&colorID, c.colour), std::pair (&oversampleID, c.oversampling) })
            {
                auto& parameter = *processor.valueTreeState.getParameter (*id);
                // The host call takes a value from 0 to 1, so the choice's index is converted
                // first.
                parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (choice)));
            }

            // Both parameters are set before the messages run, so the note is read for the pair
            // and not for a state in between.
            test::runPendingMessages();
            EXPECT_EQ (note.getText(), c.expected);
            EXPECT_EQ (note.isVisible(), juce::String (c.expected).isNotEmpty());
        }
    }
}
