// The preset bar in the real window, driven by its buttons, its menu's items and its dialogs' buttons:
// the arrows through the bank and the user's presets, each load one undo step, the mark that
// follows the settings, the name kept while the window is closed, Save as and Delete with their
// questions, and every bad name, damaged file and unusable folder shown as one message while the
// rest of the list still works. The user's folder is in the program's scratch home.

#include "MessageLoop.h"
#include "Parameters.h"
#include "StateTestSupport.h"
#include "presets/FactoryPresets.h"
#include "presets/UserPresets.h"
#include "PresetFileSupport.h"
#include "window/PluginEditor.h"

#include <gtest/gtest.h>

#include <filesystem>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    // Place of Oversample in a ParameterValues row, whose order is input, drive, texture, colour,
    // Oversample, mix, output. The rows below hold 0 there, so a comparison with them must either
    // expect 0 or put the processor's own value in first.
    constexpr size_t oversampleIndex = 4;
    const ParameterValues someSettings { 3.5f, 6.0f, 25.0f, 2.0f, 0.0f, 80.0f, -2.0f };
    const ParameterValues otherSettings { -1.0f, 12.0f, 70.0f, 3.0f, 0.0f, 40.0f, 1.5f };

    // A preset names its colour by text, while a row holds the index of that choice, so the text
    // is looked up in the parameter's choices; a text that is not among them would give -1.
    // Oversample is no part of a preset and is filled with 0.
    ParameterValues rowOf (const FactoryPreset& preset)
    {
        return { preset.input, preset.drive, preset.texture,
                 static_cast<float> (parameterFacts (colorID).choices().indexOf (preset.color)), 0.0f, preset.mix, preset.output };
    }

    // Takes its row by value, so the caller's stays as it was. Used on both sides of a comparison,
    // it leaves the other six values to decide.
    ParameterValues withoutOversample (ParameterValues values)
    {
        values[oversampleIndex] = 0.0f;
        return values;
    }

    // Permission bits do not hold root back, so a test that relies on them would fail there.
    // Windows answers true as well, which skips the same rows.
    bool runsAsRoot()
    {
       #if JUCE_WINDOWS
        return true;
       #else
        return ::geteuid() == 0;
       #endif
    }

    // A user preset of these settings, saved by the library from a processor of its own.
    void savePreset (const juce::String& name, const ParameterValues& values)
    {
        // With a processor of its own, saving changes neither the settings nor the preset name of
        // the processor under test.
        HalvekAudioProcessor other;
        setValues (other, values);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with the failure recorded.
        ASSERT_TRUE (UserPresets::save (other, name, UserPresets::IfExists::replace).wasOk()) << name;
    }

    // Gives each test an empty preset folder and a fresh processor with its window. The helpers
    // act as a user would, through buttons, menu items and dialog buttons, and run the pending
    // messages after each action so that its effect can be checked at once.
    class PresetBarTest : public ::testing::Test
    {
    protected:
        // Clears before the test as well as after it, so files left by a run that was cut short
        // are not listed.
        PresetBarTest() { clearFolder(); }
        ~PresetBarTest() override
        {
            // The window goes first and its pending messages are run, so nothing of it is still at
            // work when the folder is removed.
            editor.reset();
            test::runPendingMessages();
            clearFolder();
        }

        void clearFolder() const
        {
            // Guards the recursive delete below: a folder outside the temporary directory is never
            // touched. The constructor meets this first, and when it throws neither the test nor
            // the destructor runs.
            if (! folder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
                throw std::runtime_error ("the user preset folder is not in the scratch home");

            std::error_code ignored;
            // A test may have taken all permissions from the folder, and it could then not be
            // emptied. The error is ignored because the folder often does not exist.
            std::filesystem::permissions (folder.getFullPathName().toStdString(), std::filesystem::perms::owner_all, ignored);
            folder.deleteRecursively();
            folder.deleteFile();
        }

        PresetBar& bar() { return dynamic_cast<HalvekAudioProcessorEditor&> (*editor).getPresetBar(); }

        void click (juce::Button& button)
        {
            // triggerClick only posts a message, so the button's action has not run until the
            // messages have.
            button.triggerClick();
            test::runPendingMessages();
        }

        // The texts of the menu's items, disabled ones and headers too, in order; separators as "-".
        juce::StringArray menuTexts()
        {
            juce::StringArray texts;
            // Kept in a local because the iterator refers to the menu and does not own it; a
            // temporary would be gone before the first item is read.
            const auto menu = bar().menu();
            for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                texts.add (item.getItem().isSeparator ? juce::String ("-") : item.getItem().text);
            return texts;
        }

        // Chooses the menu's item of that text, as a click on it does.
        void choose (const juce::String& text)
        {
            // The menu is built anew for each choice, so it lists the presets as they are now. The
            // local copy also keeps the item alive while its action changes the list.
            const auto menu = bar().menu();
            for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            {
                // Headers, disabled lines and items without an action are passed over, as a click
                // could not choose them either.
                if (item.getItem().text == text && item.getItem().isEnabled && item.getItem().action != nullptr)
                {
                    item.getItem().action();
                    test::runPendingMessages();
                    return;
                }
            }

            ADD_FAILURE() << "no menu item " << text;
        }

        // Each call also checks that the bar's dialog is the modal one and the only one, so a
        // question stacked on another fails wherever the dialog is used.
        PresetDialog::Window& dialog()
        {
            auto* open = bar().openDialog();
            EXPECT_NE (open, nullptr);
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), open) << "the dialog is not the modal one";
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
            // EXPECT_NE lets the code go on, so the null pointer must be stopped here before it is
            // turned into a reference.
            if (open == nullptr)
                throw std::runtime_error ("no dialog");
            return *open;
        }

        // The dialog's title and message as a screen reader has them.
        juce::String dialogText()
        {
            auto& shown = dialog();
            return shown.getName() + " | " + shown.message();
        }

        // Without a typed text the name field stays as the dialog filled it. The dialog may close
        // on the click, so nothing here uses it afterwards.
        void answer (const juce::String& buttonText, std::optional<juce::String> typed = std::nullopt)
        {
            auto& shown = dialog();

            if (typed)
            {
                ASSERT_NE (shown.nameField(), nullptr);
                shown.nameField()->setText (*typed);
            }

            auto* button = shown.button (buttonText);
            ASSERT_NE (button, nullptr) << "no button " << buttonText << " in " << shown.getName();
            click (*button);
        }

        // Returns after the first answer. When the name is refused, already taken or cannot be
        // written, a further dialog is open and the caller must answer it.
        void saveAs (const juce::String& name)
        {
            choose ("Save as...");
            answer ("Save", name);
        }

        juce::String shownName() { return bar().nameButton().getButtonText(); }

        // The bar compares the settings on its timer: a mark is waited for, its absence given a tick.
        bool showsMark (bool expected)
        {
            // Ends as soon as the mark appears.
            if (expected)
                return test::runMessagesUntil ([this] { return bar().nameButton().showsChanged(); });

            // An absent mark cannot be polled for: the condition could be true at once, before the
            // timer has compared anything. So messages are run for 150 ms first and the mark is
            // read after that.
            const auto tickPassed = juce::Time::getMillisecondCounter() + 150;
            test::runMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > tickPassed; });
            return ! bar().nameButton().showsChanged();
        }

        // Takes the value in the parameter's own units and the index of a ParameterValues row:
        // moveByHand (5, 50.0f) sets the mix to 50. The gesture calls frame the change as a host
        // sees a drag on a control.
        void moveByHand (size_t index, float plain)
        {
            auto* parameter = processor.valueTreeState.getParameter (*parameterIDs[index]);
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
            parameter->endChangeGesture();
        }

        // Sorted, so two listings can be compared whatever order the file system gives. Folders
        // are listed too, so a stray one would show up; a missing folder gives an empty list.
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;
            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*", juce::File::FollowSymlinks::no))
                names.add (file.getFileName());
            names.sort (false);
            return names;
        }

        // In the scratch home, which the program's environment sets before any test runs.
        const juce::File folder = UserPresets::folder();

        // The editor is declared last and so destroyed first, before the processor it belongs to
        // and before JUCE's GUI ends.
        juce::ScopedJuceInitialiser_GUI gui;
        HalvekAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    };

    TEST_F (PresetBarTest, ArrowsStepThroughTheBankThenTheUsersPresetsAndWrapRound)
    {
        savePreset ("Mine", someSettings);
        processor.valueTreeState.getParameter (oversampleID)->setValueNotifyingHost (0.5f); // 4x
        // Read back from the processor instead of written here, so the loop can expect this very
        // value after each load.
        const auto oversample = treeValues (processor)[oversampleIndex];
        EXPECT_EQ (shownName(), "Default");

        for (const auto& preset : factoryPresets())
        {
            click (bar().nextButton());
            SCOPED_TRACE (preset.name);
            EXPECT_EQ (shownName(), preset.name);
            auto expected = rowOf (preset);
            // A factory row has 0 for Oversample; the value set above must survive every load.
            expected[oversampleIndex] = oversample;
            EXPECT_EQ (treeValues (processor), expected);
            EXPECT_FALSE (bar().nameButton().showsChanged());
        }

        click (bar().nextButton());
        EXPECT_EQ (shownName(), "Mine");
        auto mine = someSettings;
        mine[oversampleIndex] = oversample;
        EXPECT_EQ (treeValues (processor), mine);

        // From the last user preset the arrow wraps to the first of the bank. The two steps back
        // then cross both borders the other way: first to "Mine", then to the last of the bank.
        click (bar().nextButton());
        EXPECT_EQ (shownName(), factoryPresets().front().name);
        click (bar().previousButton());
        EXPECT_EQ (shownName(), "Mine");
        click (bar().previousButton());
        EXPECT_EQ (shownName(), factoryPresets().back().name);
        EXPECT_EQ (bar().openDialog(), nullptr);
    }

    // Each load is one undo step; the mark compares the settings with the preset's, so an undo
    // back to them clears it, and Oversample never sets it.
    TEST_F (PresetBarTest, EachLoadIsOneUndoStepAndTheMarkFollowsTheSettings)
    {
        EXPECT_FALSE (bar().nameButton().showsChanged());
        // Index 1 is the drive.
        moveByHand (1, 5.0f);
        EXPECT_TRUE (showsMark (true));
        EXPECT_EQ (bar().nameButton().getTitle(), "Preset: Default, changed");
        // Includes the drive moved by hand, so the undo further down must bring back that value
        // and not the default.
        const auto beforePreset = treeValues (processor);

        choose ("Warm Master");
        EXPECT_EQ (shownName(), "Warm Master");
        // Read without waiting: loading a preset clears the mark at once, not at the next tick.
        EXPECT_FALSE (bar().nameButton().showsChanged());
        EXPECT_EQ (bar().nameButton().getTitle(), "Preset: Warm Master");
        EXPECT_EQ (bar().nameButton().getDescription(), "The settings are the preset's.");

        processor.valueTreeState.getParameter (oversampleID)->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (showsMark (false)) << "Oversample is no part of a preset";

        // Index 5 is the mix, which a preset does hold, so unlike Oversample it sets the mark.
        moveByHand (5, 50.0f);
        EXPECT_TRUE (showsMark (true));
        EXPECT_EQ (bar().nameButton().getDescription(), "A setting has moved since the preset was loaded.");

        // Takes back the mix alone, and the settings are the preset's again.
        ASSERT_TRUE (processor.editHistory.undo());
        EXPECT_TRUE (showsMark (false));
        // Takes back the whole load in one step, all its parameters together. A load recorded per
        // parameter would leave some of them at the preset's values and fail the comparison.
        ASSERT_TRUE (processor.editHistory.undo()); // the Oversample move was not made by the window
        EXPECT_EQ (withoutOversample (treeValues (processor)), withoutOversample (beforePreset));
        EXPECT_TRUE (showsMark (true));
        ASSERT_TRUE (processor.editHistory.redo());
        EXPECT_TRUE (showsMark (false));
    }

    // The name lives in the processor while the window is closed, and is no part of the state.
    TEST_F (PresetBarTest, TheNameOutlivesTheWindowAndStaysOutOfTheState)
    {
        choose ("Loud Master");
        // Must come before the next line: while an editor exists, createEditorIfNeeded returns
        // that same one, and reset would then delete the editor it had just been given.
        editor.reset();
        editor.reset (processor.createEditorIfNeeded());
        EXPECT_EQ (shownName(), "Loud Master");
        EXPECT_FALSE (bar().nameButton().showsChanged());

        // This processor has the same settings but never loaded a preset. Equal states therefore
        // show that the name is not saved.
        HalvekAudioProcessor same;
        setValues (same, treeValues (processor));
        EXPECT_EQ (saveState (processor), saveState (same));

        // A session restored elsewhere knows no preset: a fresh instance shows the neutral name.
        HalvekAudioProcessor restored;
        const auto state = saveState (processor);
        restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // Declared after its processor, so it is destroyed before it.
        const std::unique_ptr<juce::AudioProcessorEditor> second { restored.createEditorIfNeeded() };
        auto& otherBar = dynamic_cast<HalvekAudioProcessorEditor&> (*second).getPresetBar();
        // The result is not used, because the check below reads the mark itself. It is set since
        // the restored settings are those of "Loud Master" under the name "Default".
        test::runMessagesUntil ([&] { return otherBar.nameButton().showsChanged(); });
        EXPECT_EQ (otherBar.nameButton().getButtonText(), "Default");
        EXPECT_TRUE (otherBar.nameButton().showsChanged());
    }

    TEST_F (PresetBarTest, TheMenuListsTheBankThenTheUsersPresetsThenSaveAndDelete)
    {
        EXPECT_TRUE (menuTexts().contains ("None yet: Save as... keeps the settings as one")) << menuTexts().joinIntoString ("|");

        // Saved in the reverse of the expected order, so the menu must sort by name and not by the
        // time of saving.
        savePreset ("beta", someSettings);
        savePreset ("Alpha", otherSettings);
        savePreset ("Master Glue", otherSettings); // a factory name means the factory preset

        juce::StringArray expected { "Factory" };
        for (const auto& preset : factoryPresets())
            expected.add (preset.name);
        // "Master Glue" stands once, among the factory names; the user's file of that name adds no
        // second line under "Yours".
        expected.addArray ({ "-", "Yours", "Alpha", "beta", "-", "Save as..." });
        EXPECT_EQ (menuTexts().joinIntoString ("|"), expected.joinIntoString ("|"));

        choose ("beta");
        EXPECT_EQ (treeValues (processor), someSettings);
        // The Delete item names the current preset and is there only when that is one of the
        // user's.
        expected.add ("Delete \"beta\"...");
        EXPECT_EQ (menuTexts().joinIntoString ("|"), expected.joinIntoString ("|"));

        int ticked = 0;
        const auto menu = bar().menu();
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            ticked += item.getItem().isTicked ? 1 : 0;
        // Counts ticks over the whole menu, so a tick left on the preset before would be caught.
        EXPECT_EQ (ticked, 1);

        // The name opens it as a real menu, where there is a screen to show it on (under Xvfb, say).
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return;

        click (bar().nameButton());
        // Returns true only if a menu was open, so this also shows that the click opened one. The
        // messages run afterwards let it close before the fixture is taken down.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        test::runPendingMessages();
    }

    // Saved in the window, loaded by the renderer: its --preset gives the window's settings. The file
    // is the preset library's, which the VST3 host test loads into the built plug-in.
    TEST_F (PresetBarTest, SaveAsWritesAPresetTheRendererRenders)
    {
        setValues (processor, someSettings);
        // Differs from the 0 in someSettings, so the last check can tell the renderer's own
        // Oversample from the window's.
        processor.valueTreeState.getParameter (oversampleID)->setValueNotifyingHost (0.25f);
        saveAs ("My Master");

        EXPECT_EQ (bar().openDialog(), nullptr);
        EXPECT_EQ (shownName(), "My Master");
        EXPECT_FALSE (bar().nameButton().showsChanged());
        EXPECT_EQ (filesInFolder(), juce::StringArray { "My Master.vstpreset" });

        // The library's file, byte for byte: the one the VST3 host test loads.
        HalvekAudioProcessor same;
        // Copies all values, Oversample included, since the files are compared byte for byte.
        setValues (same, treeValues (processor));
        // With refuse, the save would fail if the name were already taken instead of writing over
        // it.
        ASSERT_TRUE (UserPresets::save (same, "By The Library", UserPresets::IfExists::refuse).wasOk());
        juce::MemoryBlock inWindow, byLibrary;
        ASSERT_TRUE (UserPresets::fileOf ("My Master").loadFileAsData (inWindow));
        ASSERT_TRUE (UserPresets::fileOf ("By The Library").loadFileAsData (byLibrary));
        EXPECT_EQ (inWindow, byLibrary);

       #ifdef CORVANE_RENDER_PROGRAM // a build without the renderer checks the file alone
        const auto scratch = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("render");
        ASSERT_TRUE (scratch.createDirectory());
        // A tenth of a second at 48 kHz. Only the state that the renderer saves is looked at, not
        // its sound.
        juce::AudioBuffer<float> silence (2, 4800);
        silence.clear();
        {
            // The inner block ends the writer's life, which completes and closes the file before
            // the renderer opens it.
            std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (scratch.getChildFile ("in.wav"));
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 48000.0, 2, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            // The writer owns the stream once it has been created, so the pointer lets go here to
            // avoid a second delete. Had the creation failed, the stream would still belong to
            // this pointer, hence the check first.
            out.release();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples()));
        }

        juce::ChildProcess renderer;
        const auto stateFile = scratch.getChildFile ("used.state");
        ASSERT_TRUE (renderer.start (juce::StringArray { CORVANE_RENDER_PROGRAM, scratch.getChildFile ("in.wav").getFullPathName(),
                                                         scratch.getChildFile ("out.wav").getFullPathName(), "--preset", "My Master",
                                                         "--save-state", stateFile.getFullPathName() }));
        // Waits until the renderer's output ends; only then is the exit code asked for. The text
        // also explains a failure.
        const auto output = renderer.readAllProcessOutput();
        ASSERT_EQ (renderer.getExitCode(), 0u) << output;

        juce::MemoryBlock state;
        ASSERT_TRUE (stateFile.loadFileAsData (state));
        HalvekAudioProcessor rendered;
        ASSERT_TRUE (rendered.restoreState (state.getData(), static_cast<int> (state.getSize())));
        EXPECT_EQ (treeValues (rendered), someSettings) << "the renderer keeps its own Oversample";
       #endif
    }

    // A refused name asks again with the rule's sentence and the name as typed; nothing is written.
    TEST_F (PresetBarTest, RefusedNamesAskAgainWithTheRuleAndWriteNothing)
    {
        // Each row is a name and a piece of the sentence that must refuse it. The characters are
        // tried one by one, so a rule that forgot one of them would show which.
        const std::pair<juce::String, const char*> rows[] {
            { "", "1 to 60 characters" },
            { juce::String::repeatedString ("x", 300), "1 to 60 characters" },
            { "a/b", "none of /" },
            { "a\\b", "none of /" },
            { "a:b", "none of /" },
            { "a*b", "none of /" },
            { "a?b", "none of /" },
            { "a\"b", "none of /" },
            { "a<b", "none of /" },
            { "a>b", "none of /" },
            { "a|b", "none of /" },
            { ".hidden", "neither starts nor ends with a space or a dot" },
            { "NUL", "Windows keeps for a device" },
            { "Master Glue", "is a factory preset's name" },
        };

        for (const auto& [name, rule] : rows)
        {
            // Cut to 20 characters, so the name of 300 does not flood the trace.
            SCOPED_TRACE (name.substring (0, 20));
            saveAs (name);
            EXPECT_TRUE (dialogText().contains (rule)) << dialogText();
            EXPECT_EQ (dialog().nameField()->getText(), name);
            answer ("Cancel");
            // Cancel must end the whole exchange, with no dialog, file or new name left, and that
            // also gives the next row a fresh start.
            EXPECT_EQ (bar().openDialog(), nullptr);
            EXPECT_TRUE (filesInFolder().isEmpty());
            EXPECT_EQ (shownName(), "Default");
        }

        // Corrected in the dialog that asked again, the name saves.
        saveAs ("a/b");
        // The dialog that asked again is still open, so this answers it without going through the
        // menu.
        answer ("Save", "a-b");
        EXPECT_EQ (filesInFolder(), juce::StringArray { "a-b.vstpreset" });
    }

    TEST_F (PresetBarTest, AClashAsksBeforeReplacingAndDeleteAsksBeforeRemoving)
    {
        setValues (processor, someSettings);
        saveAs ("Mine");
        // The bytes of the first save, to show that Cancel leaves the file exactly as it was.
        juce::MemoryBlock first;
        ASSERT_TRUE (UserPresets::fileOf ("Mine").loadFileAsData (first));

        setValues (processor, otherSettings);
        // Waiting for the mark here gives the later check its meaning: it was set, and replacing
        // the preset clears it.
        EXPECT_TRUE (showsMark (true));
        saveAs ("Mine");
        EXPECT_TRUE (dialogText().contains ("Replace \"Mine\"?")) << dialogText();
        answer ("Cancel");
        juce::MemoryBlock kept;
        ASSERT_TRUE (UserPresets::fileOf ("Mine").loadFileAsData (kept));
        EXPECT_EQ (kept, first);

        saveAs ("Mine");
        answer ("Replace");
        EXPECT_FALSE (bar().nameButton().showsChanged());
        juce::MemoryBlock preset;
        // Reads the file back through the library and restores it into another processor, so the
        // new settings are shown to be on disk and not only in the window.
        ASSERT_TRUE (UserPresets::read (UserPresets::fileOf ("Mine"), preset).wasOk());
        HalvekAudioProcessor reread;
        ASSERT_TRUE (reread.restoreState (preset.getData(), static_cast<int> (preset.getSize())));
        EXPECT_EQ (treeValues (reread), otherSettings);

        choose ("Delete \"Mine\"...");
        EXPECT_TRUE (dialogText().contains ("Delete \"Mine\"?")) << dialogText();
        answer ("Cancel");
        EXPECT_EQ (filesInFolder(), juce::StringArray { "Mine.vstpreset" });

        choose ("Delete \"Mine\"...");
        answer ("Delete");
        EXPECT_TRUE (filesInFolder().isEmpty());
        // Deleting the current preset drops its name but leaves the settings alone, so the sound
        // does not change. With no user preset current, the Delete item goes as well.
        EXPECT_EQ (shownName(), "Default");
        EXPECT_EQ (treeValues (processor), otherSettings);
        EXPECT_FALSE (menuTexts().joinIntoString ("|").contains ("Delete"));
    }

    // Closing the window with a question open closes the question; its answer never comes.
    TEST_F (PresetBarTest, ClosingTheWindowClosesItsDialog)
    {
        choose ("Save as...");
        ASSERT_NE (bar().openDialog(), nullptr);
        // The window is destroyed while the dialog is still open and modal. The count of 0 below
        // shows that no dialog is left behind to block the rest of the program.
        editor.reset();
        test::runPendingMessages();
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (filesInFolder().isEmpty());
    }

    TEST_F (PresetBarTest, EveryControlHasANameATooltipAndATabStop)
    {
        std::vector<juce::Button*> buttons { &bar().previousButton(), &bar().nameButton(), &bar().nextButton() };
        // The order in which Tab visits the whole window; other controls may stand between these
        // three.
        const auto order = editor->createKeyboardFocusTraverser()->getAllComponents (editor.get());
        auto previousPlace = order.begin();

        for (auto* button : buttons)
        {
            SCOPED_TRACE (button->getName());
            EXPECT_TRUE (button->getTitle().isNotEmpty());
            EXPECT_TRUE (button->getTooltip().isNotEmpty());
            EXPECT_TRUE (button->getWantsKeyboardFocus());
            const auto place = std::find (order.begin(), order.end(), button);
            // Must stop the test here: the end of the list would pass the order check below and
            // then become the place to compare with.
            ASSERT_NE (place, order.end()) << "Tab never reaches it";
            EXPECT_GE (place, previousPlace) << "out of order";
            previousPlace = place;
        }
    }

    // The mark is drawn in amber after the name, at every scale.
    TEST_F (PresetBarTest, TheMarkIsDrawnAfterTheName)
    {
        // Counts pixels with strong red, green from 131 to 209 and little blue. The text and the
        // background must fall outside this range, which the count of 0 before the change
        // confirms.
        const auto amberPixels = [this] (float scale)
        {
            const auto image = bar().createComponentSnapshot (bar().getLocalBounds(), true, scale);
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() > 130 && c.getGreen() < 210 && c.getBlue() < 130)
                        ++count;
            return count;
        };

        choose ("Dark Colour");
        EXPECT_EQ (amberPixels (1.0f), 0);
        // Index 0 is the input.
        moveByHand (0, 2.0f);
        ASSERT_TRUE (showsMark (true));
        EXPECT_GT (amberPixels (1.0f), 4);
        // Twice the scale gives about four times the pixels; half of that is asked for, as edges
        // are blended. With 10 pixels at scale 1, more than 20 are needed at scale 2.
        EXPECT_GT (amberPixels (2.0f), 4 * amberPixels (1.0f) / 2);
    }


    // Saves a real preset, takes its bytes and removes it again, so the damaged copies start from
    // a valid file and "Template" never shows in the list.
    juce::MemoryBlock goodFile()
    {
        juce::MemoryBlock bytes;
        savePreset ("Template", someSettings);
        UserPresets::fileOf ("Template").loadFileAsData (bytes);
        UserPresets::fileOf ("Template").deleteFile();
        return bytes;
    }

    void writeBad (const juce::MemoryBlock& bytes)
    {
        const auto bad = UserPresets::fileOf ("Bad");
        // The folder may not exist yet when a row writes its first file.
        ASSERT_TRUE (bad.getParentDirectory().createDirectory());
        ASSERT_TRUE (bad.replaceWithData (bytes.getData(), bytes.getSize()));
        // JUCE's replaceWithData deletes the file when given no bytes, so an empty one has to be
        // created here. A file that already exists is left as it is.
        ASSERT_TRUE (bad.create());
    }

    // Where the one message shows: the dialog after choosing "Bad" in the menu, a disabled line of
    // the menu, or the dialog after Save as.
    enum class Shown { onLoadingBad, inTheMenu, onSaving };

    // One row of the table: how to spoil the folder, where the user must then be told, and a piece
    // of the text to expect.
    struct BadInput
    {
        // Also becomes part of the test's name, so it must be unique and hold letters and digits
        // only.
        const char* label;
        // Called with the user preset folder, which may not exist yet; each row creates what it
        // needs.
        std::function<void (const juce::File& folder)> make;
        Shown where;
        const char* message;
        // Set for rows that work by taking permissions away and so prove nothing when run as root.
        bool needsPermissions = false;
    };

    // Most damaged files start from a good one and change a single thing: the last byte is cut
    // off, or one bit is flipped in the class ID. The random bytes have a fixed seed and are the
    // same in each run. The state row gives the drive its value twice, which is not well-formed
    // XML. The ten thousand names are padded to five digits, so order by name is order by number
    // and the first 1000 end at P00999.
    const BadInput badInputs[] {
        { "EmptyFile", [] (auto&) { writeBad ({}); }, Shown::onLoadingBad, "not a VST3 preset" },
        { "HugeFile", [] (auto&) { writeBad (juce::MemoryBlock (UserPresets::largestFile * 4, true)); }, Shown::onLoadingBad, "larger than" },
        { "TruncatedFile", [] (auto&) { const auto good = goodFile(); writeBad (juce::MemoryBlock (good.getData(), good.getSize() - 1)); },
          Shown::onLoadingBad, "chunk list" },
        { "AnotherPluginsFile", [] (auto&) { auto b = goodFile(); b[20] = (char) (b[20] ^ 1); writeBad (b); }, Shown::onLoadingBad, "another plug-in" },
        { "RandomBytes", [] (auto&) { juce::MemoryBlock b (3000); juce::Random (7).fillBitsRandomly (b.getData(), b.getSize()); writeBad (b); },
          Shown::onLoadingBad, "not a VST3 preset" },
        { "HostileState",
          [] (auto&) { writeBad (presetFileWithState ("<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"drive\" value=\"3\" value=\"9\"/></PARAMETERS>")); },
          Shown::onLoadingBad, "plug-in's checks" },
        { "FolderIsAFileInTheMenu", [] (auto& f) { f.getParentDirectory().createDirectory(); f.replaceWithText ("x"); },
          Shown::inTheMenu, "is a file, not a folder." },
        { "FolderIsAFileOnSaving", [] (auto& f) { f.getParentDirectory().createDirectory(); f.replaceWithText ("x"); },
          Shown::onSaving, "is a file, not a folder." },
        { "TenThousandFiles",
          [] (auto& f) { f.createDirectory(); for (int i = 0; i < 10000; ++i) f.getChildFile ("P" + juce::String (i).paddedLeft ('0', 5) + ".vstpreset").create(); },
          Shown::inTheMenu, "only the first 1000 by name are listed." },
        { "UnreadableFolder", [] (auto& f) { f.createDirectory(); std::filesystem::permissions (f.getFullPathName().toStdString(), std::filesystem::perms::none); },
          Shown::inTheMenu, "Cannot read the user preset folder", true },
        { "ReadOnlyFolder", [] (auto& f) { f.createDirectory(); f.setReadOnly (true, false); }, Shown::onSaving, "Cannot write the preset", true },
    };

    // GoogleTest finds this by its name and argument type and prints the label; without it a
    // failing row would appear as raw bytes.
    void PrintTo (const BadInput& row, std::ostream* out) { *out << row.label; }

    // Joins the window fixture to the table, so each row gets its own processor, editor and
    // emptied folder.
    class PresetBarBadInput : public PresetBarTest, public ::testing::WithParamInterface<BadInput> {};

    TEST_P (PresetBarBadInput, ShowsOneMessageWritesNothingAndTheRestWorks)
    {
        const auto& row = GetParam();

        // Root reads and writes anywhere: permissions are tried only as a user.
        if (row.needsPermissions && runsAsRoot())
            GTEST_SKIP() << "runs as root";

        // Saved only for these rows, and before the damage. Saving creates the folder, and other
        // rows need that path free to put a file there.
        if (row.where == Shown::onLoadingBad)
            savePreset ("Good", otherSettings);

        row.make (folder);
        // Loaded after the damage: the bank does not depend on the user's folder. It also gives a
        // known name and settings that must outlast the failure.
        choose ("Clean Lift");
        const auto before = treeValues (processor);
        // Taken after the damage, so the row's own files are not counted as written by the window.
        const auto filesBefore = filesInFolder();

        if (row.where == Shown::onLoadingBad)
        {
            // The damaged file is still listed and can be chosen; it is refused only when it is
            // loaded.
            choose ("Bad");
            EXPECT_TRUE (dialogText().contains ("The preset \"Bad\" cannot be loaded")) << dialogText();
            EXPECT_TRUE (dialogText().contains (row.message)) << dialogText();
            answer ("OK");
            EXPECT_EQ (treeValues (processor), before);
            EXPECT_EQ (shownName(), "Clean Lift");

            // The arrows go on past it, and the rest of the list loads.
            click (bar().nextButton());
            EXPECT_EQ (bar().openDialog(), nullptr);
            EXPECT_EQ (shownName(), "Good");
            EXPECT_EQ (treeValues (processor), otherSettings);
        }
        else if (row.where == Shown::inTheMenu)
        {
            int matching = 0;
            const auto menu = bar().menu();
            // Only disabled lines count, as the message must not be something to choose. Exactly
            // one is expected, so a message repeated for each file would fail.
            for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                matching += (! item.getItem().isEnabled && item.getItem().text.contains (row.message)) ? 1 : 0;
            // Cut short, because the list may hold a thousand names.
            EXPECT_EQ (matching, 1) << menuTexts().joinIntoString ("\n").substring (0, 2000);
        }
        else
        {
            // The name itself breaks no rule, so the message can only come from the folder.
            saveAs ("Saved");
            EXPECT_TRUE (dialogText().contains ("The preset \"Saved\" cannot be saved")) << dialogText();
            EXPECT_TRUE (dialogText().contains (row.message)) << dialogText();
            answer ("OK");
            EXPECT_EQ (shownName(), "Clean Lift");
        }

        EXPECT_EQ (bar().openDialog(), nullptr);
        EXPECT_EQ (filesInFolder(), filesBefore) << "something was written";

        // The bank still loads by the menu and the arrows.
        choose ("Vocal Silk");
        click (bar().previousButton());
        EXPECT_EQ (bar().openDialog(), nullptr);
        EXPECT_EQ (shownName(), "Bass Weight");
        // The factory row has 0 for Oversample, which a load leaves alone, so it is taken out of
        // the comparison.
        EXPECT_EQ (withoutOversample (treeValues (processor)), rowOf (*findFactoryPreset ("Bass Weight")));
    }

    // Names each case by its label instead of its index, so one row can be picked out with a test
    // filter.
    INSTANTIATE_TEST_SUITE_P (Table, PresetBarBadInput, ::testing::ValuesIn (badInputs),
                              [] (const auto& test) { return std::string (test.param.label); });
}
