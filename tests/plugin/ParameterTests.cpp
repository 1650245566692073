/*
 * Checks the plugin's parameters as a host and a user meet them: their order, ranges and defaults,
 * the text shown for a value, and the value set by typed text. The parameter list is compared with
 * a hand-written table, while the text tests push table rows through the formatter or through the
 * parameter itself. Every test builds its own processor, so no setting carries over from one test
 * to the next.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
    struct ParameterRow
    {
        const char* id;
        const char* name;
        float start, end, interval, defaultValue;
    };

    // Host order, identity, range and default of every parameter, written out here rather than read
    // from parameterTable: the IDs are the saved state's keys, and an edit to the table must fail.
    const ParameterRow pinnedParameters[] = {
        { "input", "Input", -24.0f, 24.0f, 0.01f, 0.0f },
        { "drive", "Drive", 0.0f, 24.0f, 0.01f, 0.0f },
        { "texture", "Texture", 0.0f, 100.0f, 0.01f, 50.0f },
        { "color", "Color", 0.0f, 3.0f, 1.0f, 0.0f },
        { "oversample", "Oversample", 0.0f, 4.0f, 1.0f, 0.0f },
        { "mix", "Mix", 0.0f, 100.0f, 0.01f, 100.0f },
        { "output", "Output", -24.0f, 24.0f, 0.01f, 0.0f },
    };

    TEST (Parameters, AreTheSevenInHostOrderWithTheirRangesAndDefaults)
    {
        HalvekAudioProcessor processor;
        const auto& parameters = processor.getParameters();
        ASSERT_EQ (parameters.size(), 7);

        for (int index = 0; index < 7; ++index)
        {
            const auto& row = pinnedParameters[index];
            SCOPED_TRACE (row.id);
            // A parameter of another class gives null, and the assertion then ends the test before
            // the pointer is used.
            auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[index]);
            ASSERT_NE (parameter, nullptr);

            EXPECT_EQ (parameter->getParameterID(), row.id);
            EXPECT_EQ (parameter->getName (100), row.name);
            EXPECT_EQ (parameter->getVersionHint(), 1);
            EXPECT_EQ (parameter->getLabel(), "");
            EXPECT_TRUE (parameter->isAutomatable());
            EXPECT_FALSE (parameter->isMetaParameter());
            EXPECT_FALSE (parameter->isOrientationInverted());
            EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);

            const auto& range = parameter->getNormalisableRange();
            EXPECT_EQ (range.start, row.start);
            EXPECT_EQ (range.end, row.end);
            EXPECT_EQ (range.interval, row.interval);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);

            EXPECT_EQ (parameter->get(), row.defaultValue);
            // The tree hands out its own atomic copy of the plain value, which is separate from
            // parameter->get() and so is checked by itself.
            EXPECT_EQ (processor.valueTreeState.getRawParameterValue (row.id)->load(), row.defaultValue);
        }
    }

    TEST (Parameters, IdGlobalsNameTheTreeParameters)
    {
        HalvekAudioProcessor processor;

        // Compares pointers, so each ID must lead to the very parameter object at the same host
        // index; parameterIDs therefore has to keep host order.
        for (size_t i = 0; i < parameterIDs.size(); ++i)
            EXPECT_EQ (processor.valueTreeState.getParameter (*parameterIDs[i]), processor.getParameters()[(int) i]);
    }

    struct ValueToText
    {
        const char* id;
        float value;
        const char* text;
    };

    TEST (ParameterText, ValuesDisplayByTheirRules)
    {
        // A magnitude below 0.01 shows as plain 0 without a sign: -0.004 and 0.0099 both give "0",
        // whereas -0.01 keeps its two decimals. A choice value is truncated to an index, so 2.9
        // gives entry 2, "S", and an index outside the list gives empty text.
        const ValueToText cases[] = {
            { "input", -24.0f, "-24.00" }, { "input", 0.0f, "0" }, { "input", 0.01f, "0.01" },
            { "input", 23.99f, "23.99" }, { "input", -0.004f, "0" }, { "input", 0.0099f, "0" },
            { "input", -0.01f, "-0.01" }, { "input", 12.5f, "12.50" }, { "input", -3.0f, "-3.00" },
            { "texture", 50.0f, "50.00" }, { "mix", 100.0f, "100.00" }, { "drive", 24.0f, "24.00" },
            { "color", 0.0f, "N" }, { "color", 1.0f, "R" }, { "color", 2.0f, "S" }, { "color", 3.0f, "O" },
            { "color", 2.9f, "S" }, { "color", 4.0f, "" }, { "color", -1.0f, "" },
            { "oversample", 0.0f, "OFF" }, { "oversample", 1.0f, "2x" }, { "oversample", 3.0f, "8x" },
            { "oversample", 4.0f, "16x" }, { "oversample", 5.0f, "" },
        };

        HalvekAudioProcessor processor;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
            const juce::String id (c.id);
            const auto text = id == colorID        ? ParameterText::fromChoice (c.value, processor.engine.colorNames)
                            : id == oversampleID   ? ParameterText::fromChoice (c.value, processor.engine.oversampleNames)
                                                   : ParameterText::fromNumber (c.value);
            EXPECT_EQ (text, c.text);

            // Values the range holds exactly also display so through the host-facing parameter.
            auto* parameter = processor.valueTreeState.getParameter (id);
            const auto normalised = parameter->convertTo0to1 (c.value);
            // The parameter clamps and snaps: for the colour, 2.9 and 4 both come back as 3, so
            // such rows are checked against the formatter alone.
            if (parameter->convertFrom0to1 (normalised) == c.value)
                EXPECT_EQ (parameter->getText (normalised, 0), c.text);
        }
    }

    struct TextToValue
    {
        const char* id;
        const char* text;
        float value; // after the parameter's clamp and snap
    };

    TEST (ParameterText, TypedTextSetsClampedSnappedValues)
    {
        // Text that is neither a number nor a known choice gives 0, not the default: "NaN" sets
        // mix to 0 although its default is 100. Choices must match exactly, so "R" gives 1 but "r"
        // and "R " give 0. A number may be followed by other text, as in "6 dB".
        const TextToValue cases[] = {
            { "drive", "6 dB", 6.0f }, { "drive", "abc", 0.0f }, { "output", "30", 24.0f },
            { "output", "-30", -24.0f }, { "input", "0", 0.0f }, { "input", "-3.456", -3.46f },
            { "input", " 2.5", 2.5f }, { "input", "", 0.0f }, { "input", "1e1", 10.0f },
            { "texture", "inf", 100.0f }, { "input", "-inf", -24.0f },
            { "input", "nan", 0.0f }, { "mix", "NaN", 0.0f }, { "drive", "-nan", 0.0f },
            { "oversample", "8x", 3.0f }, { "oversample", "off", 0.0f }, { "oversample", "16x", 4.0f },
            { "oversample", "2X", 0.0f }, { "color", "R", 1.0f }, { "color", "O", 3.0f },
            { "color", "r", 0.0f }, { "color", "R ", 0.0f }, { "color", "", 0.0f },
        };

        HalvekAudioProcessor processor;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " '" + c.text + "'");
            auto* parameter = processor.valueTreeState.getParameter (c.id);
            const auto normalised = parameter->getValueForText (c.text);
            // convertFrom0to1 clamps its argument, so an infinite normalised value could still
            // pass the comparison below.
            EXPECT_TRUE (std::isfinite (normalised));
            // The tolerance absorbs rounding on the way through 0..1 and stays far below the 0.01
            // step, so a neighbouring step still fails.
            EXPECT_NEAR (parameter->convertFrom0to1 (normalised), c.value, 1.0e-5f);
        }
    }
}
