#include "MessageLoop.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "window/PluginEditor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // Every control of the window that Tab can reach, found without the traverser: wanting the
    // focus, visible and enabled, as are all its parents up to the window.
    void findFocusable (juce::Component& parent, std::vector<juce::Component*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || ! child->isEnabled())
                continue;

            if (child->getWantsKeyboardFocus())
                found.push_back (child);

            findFocusable (*child, found);
        }
    }

    // What the keys visit from the first control on: Tab, as a window's peer handles it, moves the
    // focus with the traverser of the control's focus container and wraps round at the end
    // (juce::Component::moveKeyboardFocusToSibling).
    std::vector<juce::Component*> tabCycle (juce::Component& window, bool forwards)
    {
        const auto traverser = window.createKeyboardFocusTraverser();
        const auto all = traverser->getAllComponents (&window);
        std::vector<juce::Component*> visited;

        if (all.empty())
            return visited;

        auto* const first = forwards ? all.front() : all.back();

        for (auto* control = first; visited.size() <= all.size();)
        {
            visited.push_back (control);
            const auto mine = control->createKeyboardFocusTraverser();
            auto* next = forwards ? mine->getNextComponent (control) : mine->getPreviousComponent (control);

            if (next == nullptr)
                next = first;

            if (next == first)
                break;

            control = next;
        }

        return visited;
    }

    class KeyboardTest : public ::testing::Test
    {
    protected:
        HalvekAudioProcessorEditor& window() { return dynamic_cast<HalvekAudioProcessorEditor&> (*editor); }

        juce::ScopedJuceInitialiser_GUI gui;
        HalvekAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    };

    // Tab goes once round every control: the bar left to right, then the seven knobs in host order,
    // then the meters; Shift+Tab goes the same way back. Each control names itself to a screen
    // reader and to the mouse, and each knob reads out its value. A control added to any part is
    // checked without naming it here.
    TEST_F (KeyboardTest, TabVisitsEveryControlOnceInReadingOrderAndEachHasANameAndATooltip)
    {
        // Two steps, one undone: undo and redo can both act, so both take the focus.
        auto& drive = *processor.valueTreeState.getParameter (driveID);
        for (const auto value : { 0.25f, 0.5f })
            processor.editHistory.recordAsOneStep ([&] { drive.setValueNotifyingHost (value); return true; });
        processor.editHistory.undo();
        test::runPendingMessages();

        const auto cycle = tabCycle (*editor, true);
        std::vector<juce::Component*> focusable;
        findFocusable (*editor, focusable);

        EXPECT_EQ (std::set (cycle.begin(), cycle.end()), std::set (focusable.begin(), focusable.end()));
        EXPECT_EQ (std::set (cycle.begin(), cycle.end()).size(), cycle.size()) << "a control visited twice";

        auto backwards = tabCycle (*editor, false);
        std::reverse (backwards.begin(), backwards.end());
        EXPECT_EQ (backwards, cycle);

        auto& face = window().getFace();
        auto& meters = window().getMeters();
        const auto rankOf = [&] (juce::Component* control) { return face.isParentOf (control) ? 1 : meters.isParentOf (control) ? 2 : 0; };
        const auto xInWindow = [&] (juce::Component* control) { return editor->getLocalPoint (control, juce::Point<int>()).x; };

        std::vector<juce::Component*> bar;
        juce::StringArray knobTitles;
        int rank = 0;
        juce::Slider* lastKnob = nullptr;

        for (auto* control : cycle)
        {
            const auto title = control->getTitle();
            SCOPED_TRACE (title + " (" + typeid (*control).name() + ")");
            EXPECT_GE (rankOf (control), rank) << "out of order";
            rank = rankOf (control);

            EXPECT_TRUE (title.isNotEmpty()) << "no accessible name";

            if (auto* tooltipped = dynamic_cast<juce::TooltipClient*> (control))
                EXPECT_TRUE (tooltipped->getTooltip().isNotEmpty());
            else
                ADD_FAILURE() << "no tooltip";

            // A slider's accessible value is its text. Anything else on the face belongs to the
            // knob before it (its value box).
            auto* knob = dynamic_cast<juce::Slider*> (control);

            if (knob != nullptr)
                EXPECT_TRUE (knob->getTextFromValue (knob->getValue()).isNotEmpty());
            else if (rankOf (control) == 1)
                EXPECT_TRUE (lastKnob != nullptr && lastKnob->isParentOf (control)) << "not part of the knob before it";

            if (knob != nullptr)
                lastKnob = knob;

            // The editor's shortcuts and Tab itself pass every control by, up to the window.
            EXPECT_FALSE (control->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
            EXPECT_FALSE (control->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));

            if (rankOf (control) == 0)
                bar.push_back (control);
            else if (knob != nullptr)
                knobTitles.add (title);
        }

        EXPECT_TRUE (std::is_sorted (bar.begin(), bar.end(), [&] (auto* a, auto* b) { return xInWindow (a) < xInWindow (b); }))
            << "the bar is not visited left to right";

        juce::StringArray hostOrder;
        for (const auto& facts : parameterTable)
            hostOrder.add (facts.name);
        EXPECT_EQ (knobTitles.joinIntoString (", "), hostOrder.joinIntoString (", "));

        // What is on the bar today, in its order among what others add to it.
        auto& compare = window().getCompareBar();
        const std::vector<juce::Component*> ours { &compare.getSlotButton(), &compare.getCopyAToBButton(), &compare.getCopyBToAButton(),
                                                   &compare.getUndoButton(), &compare.getRedoButton(), &window().getSizeMenu() };
        std::vector<juce::Component*> oursInCycle;
        std::copy_if (bar.begin(), bar.end(), std::back_inserter (oursInCycle),
                      [&] (auto* c) { return std::find (ours.begin(), ours.end(), c) != ours.end(); });
        EXPECT_EQ (oursInCycle, ours);
    }

    // The undo and redo keys name the editor's own shortcuts; Cmd on a Mac, Ctrl elsewhere.
    TEST_F (KeyboardTest, UndoAndRedoTooltipsNameTheirShortcuts)
    {
        auto& compare = window().getCompareBar();
       #if JUCE_MAC
        EXPECT_EQ (compare.getUndoButton().getTooltip(), juce::String::fromUTF8 ("Undo (\u2318Z)"));
        EXPECT_EQ (compare.getRedoButton().getTooltip(), juce::String::fromUTF8 ("Redo (\u21e7\u2318Z)"));
       #else
        EXPECT_EQ (compare.getUndoButton().getTooltip(), "Undo (Ctrl+Z)");
        EXPECT_EQ (compare.getRedoButton().getTooltip(), "Redo (Ctrl+Shift+Z)");
       #endif
    }
}
