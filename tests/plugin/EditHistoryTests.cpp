// The window's A/B comparison and undo history, driven as the window's attachments drive the
// parameters (JUCE's ParameterAttachment, with its gestures) and as a host does (no gesture).

#include "ProcessorFixture.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Slot = EditHistory::Slot;

    const ParameterValues settingsA { -3.0f, 6.0f, 40.0f, 1.0f, 0.0f, 100.0f, -1.0f };
    const ParameterValues settingsB { 2.0f, 12.0f, 70.0f, 2.0f, 0.0f, 80.0f, -4.5f };

    // A control of the window moves a parameter: one gesture, with steps between as a drag makes.
    void dragTo (HalvekAudioProcessor& processor, const juce::String& id, float value)
    {
        auto& parameter = *processor.valueTreeState.getParameter (id);
        juce::ParameterAttachment attachment (parameter, [] (float) {});
        const auto start = processor.valueTreeState.getRawParameterValue (id)->load();

        attachment.beginGesture();
        for (int step = 1; step <= 10; ++step)
            attachment.setValueAsPartOfGesture (start + (value - start) * static_cast<float> (step) / 10.0f);
        attachment.endGesture();
    }

    // The window sets every parameter, each as a complete gesture (a typed value).
    void typeInto (HalvekAudioProcessor& processor, const ParameterValues& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            juce::ParameterAttachment attachment (*processor.valueTreeState.getParameter (*parameterIDs[i]), [] (float) {});
            attachment.setValueAsCompleteGesture (values[i]);
        }
    }

    struct EditHistoryTest : ::testing::Test
    {
        HalvekAudioProcessor processor;
        EditHistory& history = processor.editHistory;

        void SetUp() override { setValues (processor, settingsA); }

        // Undoes the last step there is, which must bring back these settings.
        void undoLastStep (const ParameterValues& expected)
        {
            ASSERT_TRUE (history.undo());
            EXPECT_EQ (treeValues (processor), expected);
            EXPECT_EQ (engineValues (processor), expected);
            EXPECT_FALSE (history.canUndo());
        }
    };
}

TEST_F (EditHistoryTest, TheFirstSwitchChangesNothingThenEachSlotKeepsItsSettings)
{
    history.toggleSlot();
    EXPECT_EQ (history.activeSlot(), Slot::b);
    EXPECT_EQ (treeValues (processor), settingsA);

    typeInto (processor, settingsB);
    history.toggleSlot();
    EXPECT_EQ (history.activeSlot(), Slot::a);
    EXPECT_EQ (treeValues (processor), settingsA);
    EXPECT_EQ (engineValues (processor), settingsA);
    EXPECT_EQ (history.settingsOf (Slot::b), settingsB);

    history.toggleSlot();
    EXPECT_EQ (treeValues (processor), settingsB);
    EXPECT_EQ (history.settingsOf (Slot::a), settingsA);
}

// A holds settingsA and B settingsB, with either in use; after the copy both hold the copied one.
TEST_F (EditHistoryTest, CopiesFillTheOtherSlotFromEitherSide)
{
    struct Row { Slot inUse; bool aToB; const ParameterValues& expected; };
    const Row rows[] = { { Slot::a, true, settingsA }, { Slot::a, false, settingsB },
                         { Slot::b, true, settingsA }, { Slot::b, false, settingsB } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((row.inUse == Slot::a ? "A in use, " : "B in use, ") + std::string (row.aToB ? "A to B" : "B to A"));
        HalvekAudioProcessor fresh;
        setValues (fresh, settingsA);
        fresh.editHistory.toggleSlot();
        typeInto (fresh, settingsB);
        if (row.inUse == Slot::a)
            fresh.editHistory.toggleSlot();

        row.aToB ? fresh.editHistory.copyAToB() : fresh.editHistory.copyBToA();

        EXPECT_EQ (fresh.editHistory.activeSlot(), row.inUse);
        EXPECT_EQ (fresh.editHistory.settingsOf (Slot::a), row.expected);
        EXPECT_EQ (fresh.editHistory.settingsOf (Slot::b), row.expected);
        EXPECT_EQ (treeValues (fresh), row.expected);
    }
}

TEST_F (EditHistoryTest, OneDragIsOneStep)
{
    dragTo (processor, driveID, 18.0f);
    dragTo (processor, mixID, 50.0f);
    auto afterDrags = settingsA;
    afterDrags[1] = 18.0f;
    afterDrags[5] = 50.0f;
    ASSERT_EQ (treeValues (processor), afterDrags);

    ASSERT_TRUE (history.undo());
    auto afterFirst = afterDrags;
    afterFirst[5] = settingsA[5];
    EXPECT_EQ (treeValues (processor), afterFirst);

    undoLastStep (settingsA);

    ASSERT_TRUE (history.redo());
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (treeValues (processor), afterDrags);
    EXPECT_FALSE (history.canRedo());
}

TEST_F (EditHistoryTest, UndoingASwitchReturnsToTheSlotAndItsSettings)
{
    history.toggleSlot();
    typeInto (processor, settingsB);
    history.toggleSlot();
    ASSERT_EQ (history.activeSlot(), Slot::a);

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (history.activeSlot(), Slot::b);
    EXPECT_EQ (treeValues (processor), settingsB);
    EXPECT_EQ (history.settingsOf (Slot::a), settingsA);

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (history.activeSlot(), Slot::a);
    EXPECT_EQ (treeValues (processor), settingsA);
    EXPECT_EQ (history.settingsOf (Slot::b), settingsB);
}

// A gesture without a change (a click on a knob), the host's automation and its state restore
// leave the history as it was; a dragged value then undoes to where the automation had put it.
TEST_F (EditHistoryTest, HostChangesAndEmptyGesturesAreNotSteps)
{
    dragTo (processor, driveID, settingsA[1]);
    setValues (processor, settingsB);
    restoreState (processor, saveState (processor));
    EXPECT_FALSE (history.canUndo());

    dragTo (processor, outputID, 3.0f);
    undoLastStep (settingsB);
}

TEST_F (EditHistoryTest, APresetLoadIsOneStepAndARefusedOneNone)
{
    HalvekAudioProcessor source;
    setValues (source, settingsB);
    const auto preset = saveState (source);

    EXPECT_FALSE (processor.loadPresetState ("not a state", 11));
    EXPECT_FALSE (history.canUndo());

    ASSERT_TRUE (processor.loadPresetState (preset.getData(), static_cast<int> (preset.getSize())));
    EXPECT_EQ (treeValues (processor), settingsB);
    undoLastStep (settingsA);
}

// A and B live only in the window's session: the host saves the settings in use, the same bytes
// as without any switching.
TEST_F (EditHistoryTest, TheSavedStateHoldsOnlyTheSettingsInUse)
{
    HalvekAudioProcessor plain;
    setValues (plain, settingsB);

    history.toggleSlot();
    typeInto (processor, settingsB);
    history.toggleSlot();
    history.toggleSlot();

    EXPECT_EQ (saveState (processor), saveState (plain));
}
