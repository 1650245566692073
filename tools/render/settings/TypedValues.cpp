/*
 * Checks typed parameter text and sets the parameter through the plug-in's own conversion.
 * applySetting finds the parameter, refuses text that is neither a listed choice nor starts with a
 * number, sets the value, and then compares it with the range to decide on a note.
 * describeParameters lists the same parameters for the user.
 */
#include "settings/TypedValues.h"

#include "terminal/Failures.h"
#include "Parameters.h"

namespace
{
    // Skips one sign and one leading point, then wants a digit: "-.5 dB" passes, "dB 6" does not.
    // Empty text yields a null character, which is no digit.
    bool beginsWithNumber (const juce::String& text)
    {
        auto rest = text.trimStart();

        if (rest.startsWithChar ('+') || rest.startsWithChar ('-'))
            rest = rest.substring (1);

        if (rest.startsWithChar ('.'))
            rest = rest.substring (1);

        return juce::CharacterFunctions::isDigit (rest[0]);
    }

    // The reference points into the processor and must not outlive it. An unknown ID throws with
    // the list of known ones.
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
    else if (! beginsWithNumber (text))
    {
        throw UsageError (id + " wants a number, optionally with a unit (for example " + id + "=6), not '" + text + "'");
    }

    // The text is converted to the parameter's normalised 0 to 1 value, which is what the setter
    // takes.
    const auto normalised = parameter.getValueForText (text);
    parameter.setValueNotifyingHost (normalised);

    // The number is read again in real units to see how far the range moved it. A shift of up to
    // one interval is rounding to a step and gives no note: with a range of 0 to 10 in steps of
    // 0.1, 6.04 becomes 6.0 silently, but 30 becomes 10 and is reported.
    const auto typed = ParameterText::toNumber (text);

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

        // The default is a normalised value, so getText turns it into the text the user would see.
        // Padding to 12 characters lines up the values.
        text << "  " << id->paddedRight (' ', 12) << values << "  (default "
             << parameter.getText (parameter.getDefaultValue(), 0) << ")\n";
    }

    return text;
}
