/*
 * Turns the constant parameter table into the string globals used as keys and labels, looks rows
 * up by ID, and converts parameter values to and from text. Numbers and mode names have separate
 * pairs of converters, and the mode converters work on a list such as choices() returns.
 */
#include "Parameters.h"

#include <algorithm>
#include <cmath>

// These globals pick rows by position, so moving a row in the table means changing the indices
// here too.
const juce::String inputID { parameterTable[0].id };
const juce::String driveID { parameterTable[1].id };
const juce::String textureID { parameterTable[2].id };
const juce::String colorID { parameterTable[3].id };
const juce::String oversampleID { parameterTable[4].id };
const juce::String mixID { parameterTable[5].id };
const juce::String outputID { parameterTable[6].id };

const juce::String inputName { parameterTable[0].name };
const juce::String driveName { parameterTable[1].name };
const juce::String textureName { parameterTable[2].name };
const juce::String colorName { parameterTable[3].name };
const juce::String oversampleName { parameterTable[4].name };
const juce::String mixName { parameterTable[5].name };
const juce::String outputName { parameterTable[6].name };

const std::array<const juce::String*, 7> parameterIDs { &inputID, &driveID, &textureID, &colorID,
                                                        &oversampleID, &mixID, &outputID };

juce::StringArray ParameterFacts::choices() const
{
    juce::StringArray names;

    // Unused slots are null: the four colour modes leave one of the five empty, and numeric
    // parameters give an empty list.
    for (const auto* choice : choiceNames)
        if (choice != nullptr)
            names.add (choice);

    return names;
}

const ParameterFacts& parameterFacts (const juce::String& id)
{
    const auto row = std::find_if (parameterTable.begin(), parameterTable.end(),
                                   [&id] (const ParameterFacts& facts) { return id == facts.id; });
    jassert (row != parameterTable.end());
    return *row;
}

namespace ParameterText
{
    juce::String fromNumber (float value)
    {
        // The cast truncates towards zero, so 0.009 and -0.009 both read "0", while -0.5 reads
        // "-0.50".
        if (static_cast<int> (value * 100.0f) == 0)
            return "0";

        return juce::String (static_cast<double> (value), 2);
    }

    float toNumber (const juce::String& text)
    {
        if (text == "0")
            return 0.0f;

        // Reading stops where the number ends, so "3.50 dB" gives 3.5.
        auto characters = text.getCharPointer();
        const auto value = static_cast<float> (juce::CharacterFunctions::readDoubleValue (characters));

        // The reader accepts "nan"; a NaN would pass the range's clamp and reach the audio.
        return std::isnan (value) ? 0.0f : value;
    }

    juce::String fromChoice (float value, const juce::StringArray& names)
    {
        const auto index = static_cast<int> (value);
        return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    }

    float toChoice (const juce::String& text, const juce::StringArray& names)
    {
        // The match is case-sensitive: with the oversampling names, "2x" gives 1 and "2X" gives
        // -1, the result for text not in the list.
        return static_cast<float> (names.indexOf (text, false));
    }
}
