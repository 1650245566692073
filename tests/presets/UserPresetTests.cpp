// The user's presets: the folder listed within bounds, names kept to one rule, a saved preset in
// the factory files' format that loads back without touching Oversample, and every damaged file
// or unusable folder refused with one reason while the processor stays as it was.

#include "presets/FactoryPresets.h"
#include "PresetState.h"
#include "StateTestSupport.h"
#include "presets/PresetName.h"
#include "presets/UserPresets.h"
#include "presets/VstPresetFile.h"
#include "PresetFileSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    // The two sets differ in every position, so a value that was wrongly kept or wrongly loaded
    // shows up in a comparison.
    const ParameterValues someSettings { 3.5f, 6.0f, 25.0f, 2.0f, 1.0f, 80.0f, -2.0f };
    const ParameterValues otherSettings { -1.0f, 12.0f, 70.0f, 3.0f, 3.0f, 40.0f, 1.5f };
    // The position of Oversample in ParameterValues, the one value that loading a preset must
    // leave alone.
    constexpr size_t oversampleIndex = 4;

    // A folder of the test's own, removed at the end; the random name keeps tests run side by side apart.
    class UserPresetFolder : public ::testing::Test
    {
    protected:
        // Makes only the outer folder. The preset folder is left out, so a first save has to
        // create it, and a test that writes files there directly must create it first.
        UserPresetFolder()
        {
            root.createDirectory();
        }

        // Gives back the rights a test may have taken away, outer folder first, because nothing
        // below a closed folder can be reached and the deletion would fail. The error code
        // versions are used since the preset folder may not exist, and an exception leaving a
        // destructor would end the program.
        ~UserPresetFolder() override
        {
            std::error_code ignored;
            std::filesystem::permissions (root.getFullPathName().toStdString(), std::filesystem::perms::owner_all, ignored);
            presets.setReadOnly (false);
            std::filesystem::permissions (presets.getFullPathName().toStdString(), std::filesystem::perms::owner_all, ignored);
            root.deleteRecursively();
        }

        // Saves through a processor of its own, always as "Mine" and replacing any earlier one,
        // then reads the bytes back. The file stays in the folder, and later steps of the tests
        // count on it.
        juce::MemoryBlock savedFile (const ParameterValues& values)
        {
            HalvekAudioProcessor processor;
            setValues (processor, values);
            EXPECT_TRUE (UserPresets::save (processor, "Mine", UserPresets::IfExists::replace, presets).wasOk());
            juce::MemoryBlock bytes;
            UserPresets::fileOf ("Mine", presets).loadFileAsData (bytes);
            return bytes;
        }

        // Lists every entry, not just presets, so that a forgotten temporary file shows. Sorted
        // because the iterator gives no fixed order. The folder must exist, or the iterator
        // throws.
        juce::StringArray names() const
        {
            juce::StringArray result;
            for (const auto& entry : std::filesystem::directory_iterator (presets.getFullPathName().toStdString()))
                result.add (entry.path().filename().string());
            result.sort (false);
            return result;
        }

        // Must be declared before presets, which is built from it: members are initialised in the
        // order of their declaration.
        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("corvane-user-presets-" + juce::String::toHexString (juce::Random().nextInt64()));
        const juce::File presets = root.getChildFile ("Halvek/Corvane Mastering Tape Saturator");
    };

    // True means that permission checks would prove nothing here. The effective user counts, as
    // that is the one the system checks file access against.
    bool runsAsRoot()
    {
       #if JUCE_WINDOWS
        return true; // no POSIX permissions to take away
       #else
        return ::geteuid() == 0;
       #endif
    }

    // Overwrites eight bytes in place, lowest first. A negative value is stored in two's
    // complement, so -8 becomes f8 followed by seven ff bytes.
    void putInt64 (juce::MemoryBlock& block, size_t offset, juce::int64 value)
    {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (value));
        block.copyFrom (&littleEndian, static_cast<int> (offset), sizeof (littleEndian));
    }
}

TEST (UserPresetNames, OneRuleRefusesWhatSomeSystemCannotNameAndKeepsTheRest)
{
    // Near misses that must pass: a name of exactly the longest length, letters outside ASCII, a
    // dot in the middle, and CONSOLE and COM0, which only resemble device names.
    for (const juce::String& fine : juce::StringArray { "My Master", "Mix 2 - final", juce::String::fromUTF8 ("W\xc3\xa4rme \xc3\xbc" "ber alles"),
                                     juce::String::repeatedString ("a", PresetName::longest), "CONSOLE", "COM0", "a.b" })
        EXPECT_EQ (PresetName::problem (fine), juce::String()) << fine;

    // Each row gives a name and a piece of the message it must get, so a name refused for the
    // wrong reason fails too. Device names are refused in any mix of case, and a dot or space is
    // refused only at either end.
    const std::pair<juce::String, const char*> refused[] {
        { "", "1 to 60 characters" },
        { juce::String::repeatedString ("x", 300), "1 to 60 characters" },
        { juce::String::repeatedString ("x", PresetName::longest + 1), "1 to 60 characters" },
        { "a/b", "none of" }, { "a\\b", "none of" }, { "a:b", "none of" }, { "a*b", "none of" }, { "a?b", "none of" },
        { "a\"b", "none of" }, { "a<b", "none of" }, { "a>b", "none of" }, { "a|b", "none of" }, { "a\tb", "none of" },
        { ".hidden", "starts nor ends" }, { "..", "starts nor ends" }, { " lead", "starts nor ends" },
        { "trail ", "starts nor ends" }, { "trail.", "starts nor ends" },
        { "con", "device" }, { "NUL", "device" }, { "Lpt9", "device" }, { "COM1", "device" },
    };

    for (const auto& [name, reason] : refused)
        EXPECT_TRUE (PresetName::problem (name).contains (reason)) << name << ": " << PresetName::problem (name);
}

TEST_F (UserPresetFolder, SavedPresetListsLoadsWithoutOversampleAndIsAFactoryStyleFile)
{
    // The folder does not exist yet. That counts as an empty list and not as a problem.
    EXPECT_TRUE (UserPresets::list (presets).presets.empty());
    EXPECT_EQ (UserPresets::list (presets).problem, juce::String());

    HalvekAudioProcessor processor;
    setValues (processor, someSettings);
    ASSERT_TRUE (UserPresets::save (processor, "Mine", UserPresets::IfExists::refuse, presets).wasOk());

    const auto listing = UserPresets::list (presets);
    ASSERT_EQ (listing.presets.size(), 1u);
    EXPECT_EQ (listing.presets[0].name, "Mine");
    EXPECT_EQ (listing.presets[0].file, presets.getChildFile ("Mine.vstpreset"));
    EXPECT_EQ (names(), juce::StringArray { "Mine.vstpreset" }); // no temporary file left

    HalvekAudioProcessor reopened;
    setValues (reopened, otherSettings);
    ASSERT_TRUE (UserPresets::load (reopened, listing.presets[0].file).wasOk());
    auto expected = someSettings;
    // Oversample was 1 when the preset was saved and is 3 in the processor that loads it. It must
    // still be 3 afterwards, while the other six values come from the file.
    expected[oversampleIndex] = otherSettings[oversampleIndex];
    EXPECT_EQ (treeValues (reopened), expected);
    EXPECT_EQ (engineValues (reopened), expected);

    // A factory preset's values saved as the user's give the very bytes of its factory file.
    const auto& factory = factoryPresets().front();
    const auto state = presetState (factory);
    // Oversample still stands at 1 from someSettings, because a factory state does not touch it.
    // Equal bytes below therefore also show that this setting does not reach the file.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (UserPresets::save (processor, "Copy", UserPresets::IfExists::refuse, presets).wasOk());
    juce::MemoryBlock saved;
    UserPresets::fileOf ("Copy", presets).loadFileAsData (saved);
    EXPECT_EQ (saved, vstPresetFile (vst3ComponentClassId(), vst3ComponentState (factory)));
}

TEST_F (UserPresetFolder, ReplacesOnlyWhenAskedAndDeletes)
{
    const auto first = savedFile (someSettings);
    HalvekAudioProcessor processor;
    setValues (processor, otherSettings);

    // The processor now holds other values than the file, so a save that wrote in spite of the
    // refusal would change the bytes compared below.
    const auto refused = UserPresets::save (processor, "Mine", UserPresets::IfExists::refuse, presets);
    EXPECT_TRUE (refused.getErrorMessage().contains ("exists already")) << refused.getErrorMessage();
    juce::MemoryBlock kept;
    UserPresets::fileOf ("Mine", presets).loadFileAsData (kept);
    EXPECT_EQ (kept, first);

    EXPECT_TRUE (UserPresets::save (processor, "Mine", UserPresets::IfExists::replace, presets).wasOk());
    EXPECT_NE (savedFile (otherSettings), first);
    EXPECT_EQ (names(), juce::StringArray { "Mine.vstpreset" });

    // Even when told to replace, a save checks the name first. Without that, the path would lead
    // out of the preset folder.
    const auto badName = UserPresets::save (processor, "../escape", UserPresets::IfExists::replace, presets);
    EXPECT_TRUE (badName.getErrorMessage().contains ("none of")) << badName.getErrorMessage();

    EXPECT_TRUE (UserPresets::remove ("Mine", presets).wasOk());
    EXPECT_TRUE (names().isEmpty());
    // The second removal finds nothing, which is an error with its own message and not a silent
    // success.
    EXPECT_TRUE (UserPresets::remove ("Mine", presets).getErrorMessage().contains ("no user preset named 'Mine'"));
    EXPECT_TRUE (UserPresets::remove ("../Halvek", presets).failed());
}

TEST_F (UserPresetFolder, DamagedOrHostileFilesAreRefusedWithOneReasonAndChangeNothing)
{
    // Also leaves "Mine" in the folder, which the listing at the end expects, and creates the
    // folder the damaged files are written to.
    const auto intact = savedFile (someSettings);
    const auto size = intact.getSize();
    // The rows below count up to 51 bytes back from the end and cut the file at 60, so a shorter
    // file would make those offsets meaningless.
    ASSERT_GT (size, 100u);

    // Applies one change to a fresh copy, so damage from one row never reaches the next.
    const auto changed = [&] (auto&& change)
    {
        auto copy = intact;
        change (copy);
        return copy;
    };

    // A preset file starts with 48 bytes: magic, version at 4, class id at 8 and the list's
    // position at 40. It ends here with a 28-byte list: its id, the entry count at size - 24, then
    // one entry with id at size - 20, offset at size - 16 and length at size - 8. JUCE's wrapper
    // ends the state with an eight-byte size and a 15-character marker just before that list,
    // hence size - 28 - 15 - 8. Byte 48 is the first of the state. The first column is part of the
    // expected message.
    const std::pair<const char*, juce::MemoryBlock> rows[] {
        { "larger than", juce::MemoryBlock (UserPresets::largestFile + 1, true) },
        { "not a VST3 preset", {} },
        { "not a VST3 preset", juce::MemoryBlock (intact.getData(), 47) },
        { "chunk list", juce::MemoryBlock (intact.getData(), 60) },
        { "chunk list", juce::MemoryBlock (intact.getData(), size - 1) },
        { "not a VST3 preset", changed ([] (auto& b) { b[0] = 'X'; }) },
        { "another plug-in", changed ([] (auto& b) { b[20] = (char) (b[20] ^ 1); }) },
        { "format version", changed ([] (auto& b) { b[4] = 0; }) },
        { "chunk list", changed ([] (auto& b) { putInt64 (b, 40, juce::int64 { 1 } << 40); }) },
        { "chunk list", changed ([] (auto& b) { putInt64 (b, 40, -8); }) },
        { "too many chunks", changed ([&] (auto& b) { b[size - 24] = (char) 0x7f; }) },
        { "no \"Comp\" chunk", changed ([&] (auto& b) { b[size - 20] = 'X'; }) },
        { "outside the file", changed ([&] (auto& b) { putInt64 (b, size - 16, static_cast<juce::int64> (size)); }) },
        { "outside the file", changed ([&] (auto& b) { putInt64 (b, size - 8, std::numeric_limits<juce::int64>::max()); }) },
        { "outside the file", changed ([&] (auto& b) { putInt64 (b, size - 8, 0); }) },
        { "wrapper data", changed ([&] (auto& b) { putInt64 (b, size - 28 - 15 - 8, 1 << 20); }) },
        { "no state block", changed ([] (auto& b) { b[48] = 'X'; }) },
        { "no state block", presetFileWithState ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OTHERPLUGIN/>") },
        { "no state block", presetFileWithState ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"drive\"") },
        { "plug-in's checks",
          presetFileWithState ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"drive\" value=\"3\" value=\"9\"/></PARAMETERS>") },
    };

    for (const auto& [reason, bytes] : rows)
    {
        SCOPED_TRACE (reason);
        const auto file = presets.getChildFile ("Damaged.vstpreset");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (file.create()); // replaceWithData deletes the file for no bytes

        // A new processor for each row, set to values the damaged files do not hold, so even a
        // partly applied state shows.
        HalvekAudioProcessor processor;
        setValues (processor, otherSettings);
        const auto result = UserPresets::load (processor, file);
        EXPECT_TRUE (result.getErrorMessage().contains (reason)) << result.getErrorMessage();
        // The message must lead with the full path, so the user can tell which file was refused.
        EXPECT_TRUE (result.getErrorMessage().startsWith (file.getFullPathName())) << result.getErrorMessage();
        EXPECT_EQ (treeValues (processor), otherSettings);
    }

    // What is not a regular file is neither read nor listed.
    presets.getChildFile ("Folder.vstpreset").createDirectory();
    HalvekAudioProcessor processor;
    EXPECT_TRUE (UserPresets::load (processor, presets.getChildFile ("Folder.vstpreset")).getErrorMessage().contains ("not a regular file"));
    EXPECT_TRUE (UserPresets::load (processor, presets.getChildFile ("Gone.vstpreset")).getErrorMessage().contains ("cannot read"));
   #if ! JUCE_WINDOWS
    // Opening a pipe for reading waits until someone writes to it. The loader has to look at the
    // kind of file before opening it, or this test would hang.
    ASSERT_EQ (::mkfifo (presets.getChildFile ("Pipe.vstpreset").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (UserPresets::load (processor, presets.getChildFile ("Pipe.vstpreset")).getErrorMessage().contains ("not a regular file"));
   #endif

    juce::StringArray listed;
    for (const auto& preset : UserPresets::list (presets).presets)
        listed.add (preset.name);
    // "Damaged" still holds the bytes of the last row and is listed all the same: listing goes by
    // the entry, and the content is judged on loading. The extra parentheses keep the comma in the
    // braces from splitting the macro's arguments.
    EXPECT_EQ (listed, (juce::StringArray { "Damaged", "Mine" }));
}

TEST_F (UserPresetFolder, TextBetweenTheElementsIsDroppedAsTheRestoreDropsIt)
{
    // Found by the fuzzer: JUCE's single-line XML writer, after a text node, broke a long line of
    // attributes with a null newline string and crashed when the preset was written back.
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>text<PARAM id=\"drive\" note=\""
                             + juce::String::repeatedString ("x", 80) + "\" value=\"6.0\"/></PARAMETERS>";
    const auto file = presets.getChildFile ("Text.vstpreset");
    // Nothing has been saved in this test, so the folder has to be made before the file can be
    // written.
    ASSERT_TRUE (presets.createDirectory());
    const auto bytes = presetFileWithState (xml);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    HalvekAudioProcessor processor;
    const auto loaded = UserPresets::load (processor, file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    // Position 1 is drive. Its value comes after the text and the long note, so reading 6 shows
    // that the element survived the removal of the text.
    EXPECT_EQ (treeValues (processor)[1], 6.0f);
}

TEST_F (UserPresetFolder, UnusableFoldersGiveOneMessageAndTheRestWorks)
{
    HalvekAudioProcessor processor;

    // A file where the folder should be.
    ASSERT_TRUE (presets.getParentDirectory().createDirectory());
    // Only the parent was created, which leaves the folder's own path free to be taken by a plain
    // file.
    ASSERT_TRUE (presets.replaceWithText ("not a folder"));
    EXPECT_TRUE (UserPresets::list (presets).problem.endsWith ("is a file, not a folder")) << UserPresets::list (presets).problem;
    EXPECT_TRUE (UserPresets::save (processor, "Mine", UserPresets::IfExists::replace, presets).getErrorMessage().contains ("is a file"));

    // A folder below a file cannot be made or read.
    const auto below = presets.getChildFile ("deeper");
    EXPECT_TRUE (UserPresets::list (below).presets.empty());
    EXPECT_TRUE (UserPresets::save (processor, "Mine", UserPresets::IfExists::replace, below).getErrorMessage().contains ("cannot make"));
    // Frees the path again, otherwise the folder for the next part could not be made.
    ASSERT_TRUE (presets.deleteFile());

    // Ten thousand presets: the first thousand by name, and why the rest are missing.
    ASSERT_TRUE (presets.createDirectory());
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE (presets.getChildFile ("P" + juce::String (i).paddedLeft ('0', 5) + ".vstpreset").create());
    // The numbers are padded to five digits so that order by name is order by number: the first
    // thousand run from P00000 to P00999. Unpadded, P10 would sort before P2. The files are empty,
    // which does not keep them from being listed.
    const auto many = UserPresets::list (presets);
    ASSERT_EQ (many.presets.size(), static_cast<size_t> (UserPresets::mostListed));
    EXPECT_EQ (many.presets.front().name, "P00000");
    EXPECT_EQ (many.presets.back().name, "P00999");
    EXPECT_TRUE (many.problem.contains ("holds 10000 presets; only the first 1000 by name are listed")) << many.problem;
    // The limit applies to listing and not to saving. This also creates the "Mine" that the
    // removal from the read-only folder needs below.
    EXPECT_TRUE (UserPresets::save (processor, "Mine", UserPresets::IfExists::refuse, presets).wasOk());

    // Root reads and writes anywhere: permissions are tried only as a user.
    if (runsAsRoot())
        return;

    // Read-only for the folder itself, not for the files in it. On POSIX systems creating and
    // deleting an entry needs write access to its folder, so both must fail, while listing only
    // reads and still works.
    ASSERT_TRUE (presets.setReadOnly (true, false));
    const auto readOnly = UserPresets::save (processor, "Other", UserPresets::IfExists::refuse, presets);
    EXPECT_TRUE (readOnly.getErrorMessage().startsWith ("cannot write the preset")) << readOnly.getErrorMessage();
    EXPECT_TRUE (UserPresets::remove ("Mine", presets).getErrorMessage().contains ("cannot delete"));
    EXPECT_EQ (UserPresets::list (presets).presets.size(), static_cast<size_t> (UserPresets::mostListed));
    // Undone before the next step, so that the unreadable folder is tried on its own and not on
    // top of this one.
    ASSERT_TRUE (presets.setReadOnly (false, false));

    // With no rights left the folder exists but cannot be opened, which must give a problem text,
    // unlike the missing folder that counts as empty. The fixture's destructor gives the rights
    // back.
    std::filesystem::permissions (presets.getFullPathName().toStdString(), std::filesystem::perms::none);
    const auto unreadable = UserPresets::list (presets);
    EXPECT_TRUE (unreadable.presets.empty());
    EXPECT_TRUE (unreadable.problem.startsWith ("cannot read the user preset folder")) << unreadable.problem;
}

// Only looks at the path and creates nothing. The last two parts are checked on every system, the
// place above them just on Windows and Linux. A host that looks for user presets in the standard
// VST3 location finds them only if these names match.
TEST (UserPresetFolderPlace, IsTheVst3UserPresetFolderOfThePlugin)
{
    const auto folder = UserPresets::folder();
    EXPECT_EQ (folder.getFileName(), "Corvane Mastering Tape Saturator");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Halvek");
   #if JUCE_WINDOWS
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets"));
   #elif JUCE_LINUX
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets"));
   #endif
}
