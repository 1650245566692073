/*
 * Checks the text typed for a parameter and sets the parameter from it. applySetting finds the
 * parameter, refuses text that is neither a listed mode name nor a number, and only then sets the
 * value. An exception therefore leaves the processor as it was, while a returned note means that
 * the value is already in place.
 */
#include "settings/TypedValues.h"

#include "terminal/Failures.h"
#include "Parameters.h"

#include <cstdlib>
#include <regex>

namespace
{
    juce::RangedAudioParameter& findParameter (HalvekAudioProcessor& processor, const juce::String& id)
    {
        if (auto* parameter = processor.valueTreeState.getParameter (id))
            return *parameter;

        juce::StringArray ids;

        for (const auto* known : parameterIDs)
            ids.add (*known);

        throw UsageError ("unknown parameter '" + id + "' (the parameters are " + ids.joinIntoString (", ") + ")");
    }
}

std::optional<double> decimalNumber (const juce::String& text)
{
    // Digits with an optional sign, point and exponent: strtod alone would also take hexadecimal,
    // "inf" and "nan".
    static const std::regex decimal (R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    const auto number = text.trim().toStdString();

    // regex_match has to cover the whole text, so "6.5.5" fails instead of being read as 6.5.
    if (! std::regex_match (number, decimal))
        return {};

    return std::strtod (number.c_str(), nullptr);
}

std::optional<double> numberWithUnit (const juce::String& text, const juce::String& unit)
{
    const auto trimmed = text.trim();
    const auto symbol = unit.trim();

    // The space before the unit may stay, as decimalNumber trims again: "-1 dBTP" becomes "-1 "
    // and then -1. Another unit is left on and fails as a number.
    if (symbol.isNotEmpty() && trimmed.endsWithIgnoreCase (symbol))
        return decimalNumber (trimmed.dropLastCharacters (symbol.length()));

    return decimalNumber (trimmed);
}

juce::String applySetting (HalvekAudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto& parameter = findParameter (processor, id);
    const auto& range = parameter.getNormalisableRange();

    const auto& facts = parameterFacts (id);

    if (facts.isChoice())
    {
        if (const auto names = facts.choices(); ! names.contains (text))
            throw UsageError (id + " must be one of " + names.joinIntoString (", ") + " (letter case counts), not '" + text + "'");
    }
    else if (! numberWithUnit (text, facts.unit))
    {
        throw UsageError (id + " wants a number, optionally with its unit (for example " + id + "=6 or " + id + "=\"6" + facts.unit
                          + "\"), not '" + text + "'");
    }

    // Both calls work on the parameter's normalised 0 to 1 scale, not in its unit.
    const auto normalised = parameter.getValueForText (text);
    parameter.setValueNotifyingHost (normalised);

    const auto typed = ParameterText::toNumber (text);

    // Snapping clamps to the range and also rounds to a step, and the tolerance of one interval
    // keeps plain rounding quiet. With a range of 0 to 10 in steps of 0.5, 3.2 is taken as 3
    // without a note, while 12 is taken as 10 with one.
    if (! facts.isChoice() && ! juce::isWithin (typed, range.snapToLegalValue (typed), range.interval))
        return id + " " + text + " is outside " + juce::String (range.start) + " to " + juce::String (range.end)
               + "; using " + parameter.getCurrentValueAsText();

    return {};
}

juce::String describeParameters (HalvekAudioProcessor& processor)
{
    juce::String text = "Parameters:\n";

    for (const auto* id : parameterIDs)
    {
        auto& parameter = findParameter (processor, *id);
        const auto& range = parameter.getNormalisableRange();
        const auto& facts = parameterFacts (*id);
        const auto values = facts.isChoice() ? facts.choices().joinIntoString (", ")
                                             : juce::String (range.start) + " to " + juce::String (range.end) + facts.unit;

        // The default is stored normalised too, so getText turns it into what the user would read.
        text << "  " << id->paddedRight (' ', 12) << values << "  (default "
             << parameter.getText (parameter.getDefaultValue(), 0) << ")\n";
    }

    return text;
}
