/*
 * Builds saved-state blocks by hand, good and damaged, feeds them to a processor and checks which
 * values it ends up with and what it writes next. Small text helpers make the XML, frame wraps it
 * into a block, and withLength and withByte damage a copy of it. The restore cases start from
 * known values and end either with nothing changed or with values that survive another save and
 * reopen. The format tests go the other way: they save, then check the bytes of the block itself
 * or compare them with fixture files.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    // Positions in ParameterValues, and so also in parameterIDs, which expectValues reads by the
    // same index. The order differs from storedChildren, which is alphabetical. A plain enum
    // converts to an array index without a cast.
    enum Index : size_t { input, drive, texture, color, oversample, mix, output };

    // These three sets differ from each other in every position, so a result shows where each
    // value came from: for mix, 100 is the default, 80 was there before the restore and 40 came
    // from the block. Keep them distinct when changing a number.
    const ParameterValues defaults { 0.0f, 0.0f, 50.0f, 0.0f, 0.0f, 100.0f, 0.0f };
    const ParameterValues current { 3.5f, 6.0f, 25.0f, 2.0f, 1.0f, 80.0f, -2.0f };
    const ParameterValues stored { 1.5f, 12.0f, 75.0f, 3.0f, 2.0f, 40.0f, -6.0f };
    const ParameterValues nonDefault { -7.25f, 13.37f, 33.33f, 2.0f, 3.0f, 62.5f, 4.8f }; // tests/fixtures/non-default.state

    // The children of `stored`, in the order a save writes them.
    const std::vector<std::pair<std::string, std::string>> storedChildren {
        { "color", "3.0" }, { "drive", "12.0" }, { "input", "1.5" }, { "mix", "40.0" },
        { "output", "-6.0" }, { "oversample", "2.0" }, { "texture", "75.0" } };

    const std::string header = R"(<?xml version="1.0" encoding="UTF-8"?> )";

    std::string param (const std::string& id, const std::string& value)
    {
        return R"(<PARAM id=")" + id + R"(" value=")" + value + R"("/>)";
    }

    // The stored children, with the one named `id` written as `replacement` instead.
    std::string childrenWith (const std::string& id = {}, const std::string& replacement = {})
    {
        std::string text;

        for (const auto& [childID, value] : storedChildren)
            text += childID == id ? replacement : param (childID, value);

        return text;
    }

    std::string document (const std::string& children, const std::string& root = "PARAMETERS")
    {
        return header + "<" + root + ">" + children + "</" + root + ">";
    }

    // The count drops before it is tested, so 3 gives three copies, and 0 or less gives an empty
    // string.
    std::string repeated (const std::string& text, int times)
    {
        std::string result;

        while (--times >= 0)
            result += text;

        return result;
    }

    // count attributes of distinct names: a0="" a1="" ...
    std::string attributes (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + R"(="")";

        return text;
    }

    // Lowest byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00. The mask
    // keeps one byte of the shifted word.
    std::string littleEndian (juce::uint32 word)
    {
        std::string bytes;

        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char> ((word >> shift) & 0xff);

        return bytes;
    }

    // A block is four magic bytes, the text's length in four bytes, the text, then one zero byte.
    // The length leaves out the zero, so a block is always nine bytes longer than its text.
    std::string frame (const std::string& text)
    {
        return "VC2!" + littleEndian (static_cast<juce::uint32> (text.size())) + text + '\0';
    }

    // Overwrites bytes 4 to 7 of a copy and leaves the text alone, so length and text can
    // disagree. A length of -1 is written as four ff bytes.
    std::string withLength (std::string block, juce::int32 length)
    {
        return block.replace (4, 4, littleEndian (static_cast<juce::uint32> (length)));
    }

    std::string withByte (std::string block, size_t offset, char byte)
    {
        block[offset] = byte;
        return block;
    }

    ParameterValues with (ParameterValues values, Index index, float value)
    {
        values[index] = value;
        return values;
    }

    void restore (HalvekAudioProcessor& processor, const std::string& block)
    {
        processor.setStateInformation (block.data(), static_cast<int> (block.size()));
    }

    // Skips the eight bytes before the text and drops the zero after it. The block must hold at
    // least nine bytes, because the subtraction is unsigned.
    std::string textOf (const juce::MemoryBlock& block)
    {
        return { static_cast<const char*> (block.getData()) + 8, block.getSize() - 9 };
    }

    // The tree values may differ slightly from the expected ones, since they have been through
    // text and range conversion. The engine's copies must equal the tree values exactly.
    void expectValues (HalvekAudioProcessor& processor, const ParameterValues& expected)
    {
        const auto values = treeValues (processor);

        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (values[i], expected[i], 1.0e-4f) << "parameter " << *parameterIDs[i];

        EXPECT_EQ (engineValues (processor), values) << "the engine copies lag behind the parameters";
    }

    // A missing file is reported with its path and yields an empty block. The check is an EXPECT
    // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    juce::MemoryBlock fixture (const char* name)
    {
        juce::MemoryBlock block;
        const auto file = juce::File (CORVANE_STATE_FIXTURES).getChildFile (name);
        EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
        return block;
    }

    // With ignored set, the next save must match the one taken before the restore byte for byte.
    // Otherwise the expected values must also survive a save into a second processor.
    struct RestoreCase
    {
        const char* name;
        std::string block;
        bool ignored;
        ParameterValues expected;
    };

    // Must stay below storedChildren and header and above restoreCases: objects at this level are
    // built in the order they are written, and each of these uses the earlier ones.
    const std::string storedBlock = frame (document (childrenWith()));

    // The bound is 256. Elements: the root, seven children and 248 more make 256 and load; the
    // root and 250 others make 251, but adding the seven missing parameters gives 258. Attributes:
    // drive's two and 242 more make 244, and six added children with two each reach 256, so 243 is
    // one too many. The bytes c1 b2 are an overlong spelling of the letter r. Decimal reference 49
    // is the digit 1, so that drive reads 13.0. A missing child keeps the current value, while one
    // with no usable value gets the default.
    const std::vector<RestoreCase> restoreCases {
        { "too short", storedBlock.substr (0, 8), true, current },
        { "wrong magic", withByte (storedBlock, 0, 'W'), true, current },
        { "length 0", withLength (storedBlock, 0), true, current },
        { "negative length", withLength (storedBlock, -1), true, current },
        { "length beyond the data", withLength (storedBlock, 1 << 20), false, stored },
        { "text cut off", storedBlock.substr (0, storedBlock.size() / 2), true, current },
        { "byte 8 is zero", withByte (storedBlock, 8, '\0'), true, current },
        { "text that is not UTF-8", frame (document (childrenWith ("drive", param ("drive", "12.0\xff")))), true, current },
        { "UTF-8 not in its shortest form", frame (document (childrenWith() + "<X\xc1\xb2/>")), true, current },
        { "repeated attribute", frame (document (childrenWith ("drive", R"(<PARAM id="drive" value="nan" value="1.0"/>)"))),
          true, current },
        { "nesting deep enough to exhaust the stack", frame (document (repeated ("<X>", 100000) + repeated ("</X>", 100000))),
          true, current },
        { "as many elements as the bound allows", frame (document (childrenWith() + repeated ("<X/>", 248))), false, stored },
        { "more elements than the bound once completed", frame (document (repeated ("<X/>", 250))), true, current },
        { "as many attributes as the bound allows, once completed",
          frame (document (R"(<PARAM id="drive" value="12.0")" + attributes (242) + "/>")), false, with (current, drive, 12.0f) },
        { "more attributes than the bound once completed",
          frame (document (R"(<PARAM id="drive" value="12.0")" + attributes (243) + "/>")), true, current },
        { "processing instruction before text", frame (document (childrenWith() + "<?pi?>text")), true, current },
        { "hexadecimal character reference", frame (document (childrenWith ("drive", param ("drive", "&#x31;2.0")))), true, current },
        { "hexadecimal character reference, upper case", frame (document (childrenWith ("drive", param ("drive", "&#X31;2.0")))),
          true, current },
        { "decimal character reference", frame (document (childrenWith ("drive", param ("drive", "&#49;3.0")))),
          false, with (stored, drive, 13.0f) },
        { "whitespace after the closing tag", frame (document (childrenWith()) + "\n \t\r\n"), false, stored },
        { "text that does not parse", frame (header + R"(<PARAMETERS><PARAM id="drive" value=)"), true, current },
        { "another root", frame (document (childrenWith(), "OTHERPLUGIN")), true, current },
        { "lower-case root", frame (document (childrenWith(), "parameters")), false, stored },
        { "missing child", frame (document (childrenWith ("mix", ""))), false, with (stored, mix, current[mix]) },
        { "child without value", frame (document (childrenWith ("drive", R"(<PARAM id="drive"/>)"))),
          false, with (stored, drive, defaults[drive]) },
        { "value that is not a number", frame (document (childrenWith ("drive", param ("drive", "nan")))),
          false, with (stored, drive, defaults[drive]) },
        { "out of range or between steps",
          frame (document (param ("input", "99") + param ("drive", "-5") + param ("texture", "1e30")
                           + param ("color", "1.4") + param ("oversample", "9") + param ("mix", "-1")
                           + param ("output", "-inf"))),
          false, { 24.0f, 0.0f, 100.0f, 1.0f, 4.0f, 0.0f, -24.0f } },
    };
}

TEST (StateRestore, EachBlockRestoresOrChangesNothing)
{
    for (const auto& c : restoreCases)
    {
        SCOPED_TRACE (c.name);
        HalvekAudioProcessor processor;
        setValues (processor, current);
        // Taken after setValues and before the restore. Comparing whole saves also catches changes
        // in the tree that no parameter value would show.
        const auto before = saveState (processor);

        restore (processor, c.block);

        expectValues (processor, c.expected);

        if (c.ignored)
        {
            EXPECT_EQ (saveState (processor), before) << "the tree changed";
        }
        else
        {
            // What was restored is what the project saves next, and it reopens the same.
            HalvekAudioProcessor reopened;
            restoreState (reopened, saveState (processor));
            expectValues (reopened, c.expected);
        }
    }
}

TEST (StateRestore, UnknownContentAndUnnamedParametersAreWrittenBack)
{
    HalvekAudioProcessor processor;
    setValues (processor, current);
    saveState (processor);

    restore (processor, frame (document (R"(<PARAM id="drive" value="12.0" note="kept"/><EXTRA a="1"/>)")));

    // What the block held comes first, in its own order and with the unknown attribute and
    // element. The six parameters it did not name follow alphabetically with the values they had
    // before.
    EXPECT_EQ (textOf (saveState (processor)),
               document (R"(<PARAM id="drive" value="12.0" note="kept"/><EXTRA a="1"/>)" + param ("color", "2.0")
                         + param ("input", "3.5") + param ("mix", "80.0") + param ("output", "-2.0")
                         + param ("oversample", "1.0") + param ("texture", "25.0")));

    HalvekAudioProcessor reopened;
    restoreState (reopened, saveState (processor));
    expectValues (reopened, with (current, drive, 12.0f));
}

TEST (StateFormat, SavedBlockHasTheFrameAndOneLine)
{
    HalvekAudioProcessor processor;

    for (const auto& values : { defaults, nonDefault })
    {
        setValues (processor, values);

        // A destination with older, longer contents is overwritten, not appended to.
        juce::MemoryBlock block (4096);
        // The filler makes leftovers visible: a save that kept the old size or appended would
        // differ from the fresh block it is compared with.
        block.fillWith (0xaa);
        processor.getStateInformation (block);

        EXPECT_EQ (block, saveState (processor)) << "two saves differ";

        const auto* bytes = static_cast<const char*> (block.getData());
        // Must come before the reads below and stop the test on failure, as they index into the
        // block and subtract nine from its size.
        ASSERT_GT (block.getSize(), 9u + header.size());
        EXPECT_EQ (std::string (bytes, 4), "VC2!");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
        EXPECT_EQ (bytes[block.getSize() - 1], '\0');

        const auto text = textOf (block);
        EXPECT_EQ (text.substr (0, 39), header);
        // The explicit length of 3 puts the zero byte into the search set; without it the string
        // would end at that zero and only line breaks would be looked for.
        EXPECT_EQ (text.find_first_of (std::string ("\r\n\0", 3)), std::string::npos);
    }
}

TEST (StateFormat, FreshProcessorSavesTheGoldenBlock)
{
    HalvekAudioProcessor processor;
    // Compares every byte, so a change in child order, number formatting or header fails here even
    // when the values still load.
    EXPECT_EQ (saveState (processor), fixture ("fresh.state"));
}

TEST (StateFormat, NonDefaultBlockRestoresIntoAFreshProcessorAndSavesBackUnchanged)
{
    const auto block = fixture ("non-default.state");
    HalvekAudioProcessor processor;

    restoreState (processor, block);

    expectValues (processor, nonDefault);
    // The fixture must come back byte for byte, so reading and writing its values may not drift,
    // not even in the last digit of 13.37.
    EXPECT_EQ (saveState (processor), block);
}
