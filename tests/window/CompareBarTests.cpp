/*
 * Drives the comparison bar and the editor's undo history with simulated clicks, keys and mouse
 * events, then checks the live parameters, both stored slots, the enabled keys and, in the last
 * test, painted pixels. A test brings the processor to known settings by automation, which leaves
 * no undo step, empties the history where steps count, makes one edit and walks it back and forth.
 * Button clicks arrive as posted messages, so the helpers that change something pump the queue
 * before they return, and an expectation made earlier could see the old state.
 */
#include "MessageLoop.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "PresetState.h"
#include "window/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
    using Slot = EditHistory::Slot;
    using Settings = EditHistory::Settings;
    using Mods = juce::ModifierKeys;

    // Plain values in host order: input, drive, texture, color, oversample, mix, output. Each value
    // differs between the two, so a copy or a switch that missed one shows.
    constexpr Settings settingsA { 1.5f, 6.0f, 20.0f, 1.0f, 0.0f, 80.0f, -2.0f };
    // Oversample, at index 4, is a choice held as a whole number: 0 is OFF and 1 is 2x.
    constexpr Settings settingsB { -3.0f, 12.0f, 70.0f, 3.0f, 1.0f, 60.0f, 1.25f };

    // A text character of 0 matches any other when JUCE compares key presses, so these keys are
    // defined by key code and modifiers alone. The command modifier is Ctrl except on Apple
    // systems.
    const juce::KeyPress undoKey { 'z', Mods::commandModifier, 0 };
    const juce::KeyPress redoKey { 'z', Mods::commandModifier | Mods::shiftModifier, 0 };
    const juce::KeyPress otherRedoKey { 'y', Mods::commandModifier, 0 };

    // The tolerance absorbs the rounding of a trip to the 0 to 1 range and back. The index also
    // picks the name for the failure text, so Settings and parameterIDs must keep the same order.
    void expectSettings (const Settings& actual, const Settings& expected)
    {
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-4f) << *parameterIDs[i];
    }

    class CompareBarTest : public ::testing::Test
    {
    protected:
        HalvekAudioProcessorEditor& window() { return dynamic_cast<HalvekAudioProcessorEditor&> (*editor); }
        CompareBar& bar() { return window().getCompareBar(); }
        EditHistory& history() { return processor.editHistory; }
        Settings live() { return history().currentSettings(); }

        // Relies on the face holding its sliders as children in host order, so 1 is Drive and 2 is
        // Texture. The index must name an existing child, because the pointer is dereferenced at
        // once.
        juce::Slider& knob (size_t hostIndex)
        {
            return dynamic_cast<juce::Slider&> (*window().getFace().getChildComponent (static_cast<int> (hostIndex)));
        }

        // As a host's automation sets them: no gesture, so nothing for the history.
        void automate (const Settings& settings)
        {
            for (size_t i = 0; i < settings.size(); ++i)
            {
                // Parameters take normalised values from the host: 12 dB of Drive, for example,
                // goes in as 0.5.
                auto* parameter = processor.valueTreeState.getParameter (*parameterIDs[i]);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (settings[i]));
            }

            test::runPendingMessages();
        }

        void click (juce::Button& button)
        {
            // A failed ASSERT leaves only this helper, not the calling test, which goes on with
            // the button unclicked.
            ASSERT_TRUE (button.isEnabled()) << button.getTitle();
            // triggerClick only posts the click; the button acts on it during the pump that
            // follows.
            button.triggerClick();
            test::runPendingMessages();
        }

        // Calls the editor directly, so no window or keyboard focus is needed. The key must be
        // reported as used even when the history is empty, which the test of the host's changes
        // relies on.
        void press (const juce::KeyPress& key)
        {
            EXPECT_TRUE (editor->keyPressed (key)) << key.getTextDescription();
            test::runPendingMessages();
        }

        // A knob turned with the mouse as a user does: down, several moves, up.
        void drag (juce::Slider& slider, float upwards)
        {
            const auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto start = slider.getLocalBounds().getCentre().toFloat();
            const auto downTime = juce::Time::getCurrentTime();

            // The last argument tells the slider whether the mouse has moved since it went down:
            // false for the press at start, true for the moves.
            const auto event = [&] (juce::Point<float> position, Mods mods)
            {
                return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                         juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                         &slider, &slider, juce::Time::getCurrentTime(), start, downTime, 1, position != start);
            };

            slider.mouseDown (event (start, Mods::leftButtonModifier));
            constexpr int moves = 6;
            auto position = start;

            for (int i = 1; i <= moves; ++i)
            {
                // Screen y grows downwards, hence the minus sign. With upwards at 60 the six moves
                // lie 10, 20 and so on to 60 pixels above the start; with -40 they go below it.
                position = start.translated (0.0f, -upwards * static_cast<float> (i) / moves);
                slider.mouseDrag (event (position, Mods::leftButtonModifier));
                // Pumping after each move gives the history a chance to see every intermediate
                // value, so a step recorded per move would show up as more than one undo.
                test::runPendingMessages();
            }

            // The release ends the gesture at the last dragged position, so it adds no further
            // change of value.
            slider.mouseUp (event (position, Mods()));
            test::runPendingMessages();
        }

        // Also tells where the history stands: undo without redo means the newest step, redo
        // without undo the oldest.
        void expectKeysEnabled (bool undo, bool redo)
        {
            EXPECT_EQ (bar().getUndoButton().isEnabled(), undo);
            EXPECT_EQ (bar().getRedoButton().isEnabled(), redo);
        }

        // The history, the letter the key displays and the title that assistive technology reads
        // are separate states that must agree.
        void expectSlotInUse (Slot slot)
        {
            EXPECT_EQ (history().activeSlot(), slot);
            EXPECT_EQ (bar().getSlotButton().shown(), slot) << "the A/B key shows the other slot";
            EXPECT_EQ (bar().getSlotButton().getTitle(), slot == Slot::a ? "Settings A" : "Settings B");
        }

        // A holds settingsA, B settingsB, the given slot in use, and the history is empty.
        void prepareSlots (Slot inUse)
        {
            // An earlier case may have left B in use. Automation writes to whichever slot is live,
            // so A must be selected before settingsA goes in.
            if (history().activeSlot() == Slot::b)
                click (bar().getSlotButton());

            automate (settingsA);
            click (bar().getSlotButton());
            automate (settingsB);

            if (inUse == Slot::a)
                click (bar().getSlotButton());

            // The slot clicks above are undoable steps themselves, so clearing comes last; the
            // pump then lets the undo and redo keys go dim.
            history().getUndoManager().clearUndoHistory();
            test::runPendingMessages();
        }

        // Members are destroyed in reverse order: the editor first, then the processor it refers
        // to, and JUCE's message manager last.
        juce::ScopedJuceInitialiser_GUI gui;
        HalvekAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    };

    // Each key from each slot; then the step undone with Ctrl+Z and redone with Ctrl+Shift+Z.
    TEST_F (CompareBarTest, TheAbKeySwitchesAndTheCopyKeysCopyAsOneStepEach)
    {
        struct Case
        {
            const char* name;
            Slot inUse;
            juce::Button& (*key) (CompareBar&);
            Slot inUseAfter;
            // These refer to settingsA and settingsB at namespace scope, which outlive the table.
            const Settings& liveAfter;
            const Settings& aAfter;
            const Settings& bAfter;
        };

        const auto slotKey = [] (CompareBar& b) -> juce::Button& { return b.getSlotButton(); };
        const auto aToB = [] (CompareBar& b) -> juce::Button& { return b.getCopyAToBButton(); };
        const auto bToA = [] (CompareBar& b) -> juce::Button& { return b.getCopyBToAButton(); };
        const auto& sa = settingsA;
        const auto& sb = settingsB;

        // A copy overwrites the target slot and never changes which slot is in use. Copying B to A
        // while A plays therefore makes the live settings, A and B all settingsB, while copying A
        // to B leaves the live sound at settingsA.
        const Case cases[] {
            { "A/B from A", Slot::a, slotKey, Slot::b, sb, sa, sb },
            { "A/B from B", Slot::b, slotKey, Slot::a, sa, sa, sb },
            { "A to B while A plays: the sound stays", Slot::a, aToB, Slot::a, sa, sa, sa },
            { "B to A while A plays: the sound changes", Slot::a, bToA, Slot::a, sb, sb, sb },
            { "A to B while B plays: the sound changes", Slot::b, aToB, Slot::b, sa, sa, sa },
            { "B to A while B plays: the sound stays", Slot::b, bToA, Slot::b, sb, sb, sb },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            prepareSlots (c.inUse);
            expectSlotInUse (c.inUse);
            expectKeysEnabled (false, false);

            const auto expectComparison = [&] (Slot inUse, const Settings& liveSettings, const Settings& a, const Settings& b)
            {
                expectSlotInUse (inUse);
                expectSettings (live(), liveSettings);
                expectSettings (history().settingsOf (Slot::a), a);
                expectSettings (history().settingsOf (Slot::b), b);
            };

            click (c.key (bar()));
            expectComparison (c.inUseAfter, c.liveAfter, c.aAfter, c.bAfter);
            expectKeysEnabled (true, false);

            // One undo must restore the slot in use as well as both stored settings. Undo being
            // disabled afterwards proves that the click recorded a single step.
            press (undoKey);
            expectComparison (c.inUse, c.inUse == Slot::a ? sa : sb, sa, sb);
            expectKeysEnabled (false, true);

            press (redoKey);
            expectComparison (c.inUseAfter, c.liveAfter, c.aAfter, c.bAfter);
            expectKeysEnabled (true, false);
        }
    }

    // One drag of a knob, many moves, is one step; so is a preset. The keys on the bar and the
    // editor's shortcuts walk the same history.
    TEST_F (CompareBarTest, UndoAndRedoTakeBackADragOrAPresetAsOneStep)
    {
        const auto& preset = factoryPresets()[3];
        const auto presetBlock = presetState (preset);

        struct Case
        {
            const char* name;
            std::function<void()> edit;
        };

        const Case cases[] {
            { "Drive dragged up", [&] { drag (knob (1), 60.0f); } },
            { "Texture dragged down", [&] { drag (knob (2), -40.0f); } },
            { "factory preset loaded", [&]
              {
                  // This path leaves an undo step, unlike setStateInformation, which the next test
                  // uses as the host's restore.
                  ASSERT_TRUE (processor.loadPresetState (presetBlock.getData(), static_cast<int> (presetBlock.getSize())));
                  EXPECT_FLOAT_EQ (live()[1], preset.drive);
                  EXPECT_FLOAT_EQ (live()[4], settingsB[4]) << "a preset keeps Oversample";
              } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            automate (settingsB); // Oversample at 2x
            history().getUndoManager().clearUndoHistory();
            test::runPendingMessages();
            expectKeysEnabled (false, false);

            c.edit();
            test::runPendingMessages();
            const auto before = settingsB;
            // Read back rather than predicted, since the distance a drag covers depends on the
            // slider's sensitivity. The inequality below catches an edit that did nothing, which
            // would make the undo checks meaningless.
            const auto after = live();
            EXPECT_NE (after, before);
            expectKeysEnabled (true, false);

            click (bar().getUndoButton());
            expectSettings (live(), before);
            expectKeysEnabled (false, true);

            click (bar().getRedoButton());
            expectSettings (live(), after);

            // The second round uses the shortcuts on the same single step, with the Y key as the
            // alternative redo.
            press (undoKey);
            expectSettings (live(), before);
            press (otherRedoKey);
            expectSettings (live(), after);
            expectKeysEnabled (true, false);
        }
    }

    // The host's automation and its state restores pass the history by: nothing to undo, and the
    // shortcut leaves what the host set.
    TEST_F (CompareBarTest, TheHostsChangesAreNotUndone)
    {
        const auto hostState = presetState (factoryPresets()[5]);

        struct Case
        {
            const char* name;
            std::function<void()> change;
        };

        const Case cases[] {
            { "automation", [&] { automate (settingsB); } },
            { "state restore", [&] { processor.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize())); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Both changes start from settingsA, so that each one has something to alter.
            automate (settingsA);
            history().getUndoManager().clearUndoHistory();

            c.change();
            test::runPendingMessages();
            const auto set = live();
            EXPECT_NE (set, settingsA);
            expectKeysEnabled (false, false);

            press (undoKey);
            expectSettings (live(), set);
        }
    }

    // The slot in use shows lit in crimson under its letter, and the other not, at 100 and 200 %.
    TEST_F (CompareBarTest, TheSlotInUseIsLitAtEveryScale)
    {
        const auto crimson = juce::Colour (0xffab0a22);

        for (const auto scale : { 1.0f, 2.0f })
        {
            window().setScale (scale);

            for (const auto slot : { Slot::a, Slot::b })
            {
                SCOPED_TRACE (juce::String (scale) + (slot == Slot::a ? " A" : " B"));

                if (history().activeSlot() != slot)
                    click (bar().getSlotButton());

                auto& key = bar().getSlotButton();
                // Converts the key's bounds through whatever transforms lie between it and the
                // editor, so the snapshot covers the whole key at either scale.
                const auto keyArea = editor->getLocalArea (&key, key.getLocalBounds());
                const auto image = editor->createComponentSnapshot (keyArea);

                // Beside each letter, within its half of the key.
                const auto sample = [&] (float ofWidth)
                {
                    // At a width of 100 pixels the samples fall at x = 12, in A's half, and x =
                    // 62, in B's half. They are compared with the exact colour, so they must miss
                    // the letters and the blended edges.
                    return image.getPixelAt (juce::roundToInt (image.getWidth() * ofWidth), image.getHeight() / 2);
                };

                EXPECT_EQ (sample (slot == Slot::a ? 0.12f : 0.62f), crimson);
                EXPECT_NE (sample (slot == Slot::a ? 0.62f : 0.12f), crimson);
            }
        }
    }
}
