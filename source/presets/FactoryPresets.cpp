/*
 * Keeps a fixed bank of parameter settings and carries one of them into the processor. A caller
 * turns a name into a row of the bank with an exact lookup, or into a sentence listing the names
 * there are when the lookup finds nothing, and then hands the row on to be written parameter by
 * parameter. The name check and the slug work together: two names clash when their slugs are
 * equal, not just when their letters are. The bank is built once and not changed afterwards, so
 * the functions share it without copying.
 */
#include "presets/FactoryPresets.h"

#include "Parameters.h"
#include "PluginProcessor.h"

// Chosen on the demo loop and a 1 kHz tone with `corvane-render presets`, which prints what each
// one does to loudness, true peak, peak-to-loudness ratio and distortion.
const std::vector<FactoryPreset>& factoryPresets()
{
    //                                  name                  purpose                                                   input  drive texture color  mix    output
    static const std::vector<FactoryPreset> bank {
        { "Master Glue",         "gentle glue for a finished mix on the master bus",              0.0f,  4.0f, 50.0f, "R", 100.0f,  0.0f },
        { "Warm Master",         "a warmer master: even harmonics and a softened top",            0.0f,  7.0f, 75.0f, "R", 100.0f,  0.5f },
        { "Loud Master",         "denser, louder master with peaks rounded off",                  3.0f, 12.0f, 50.0f, "R", 100.0f,  3.0f },
        { "Clean Lift",          "barely there: a touch of drive and no colour, for a hot mix",   0.0f,  2.0f, 50.0f, "N", 100.0f,  0.0f },
        { "Drum Bus Crunch",     "drum bus: transients flattened, body pushed forward",           2.0f, 15.0f, 35.0f, "S",  80.0f,  1.5f },
        { "Bass Weight",         "bass: odd harmonics that carry on small speakers",              0.0f, 12.0f, 20.0f, "R", 100.0f,  1.5f },
        { "Vocal Silk",          "vocals: a little grit in parallel, the dry voice kept",         0.0f,  9.0f, 65.0f, "R",  45.0f,  0.0f },
        { "Parallel Tape",       "parallel saturation for any bus: heavy tape under the dry",     0.0f, 20.0f, 50.0f, "S",  30.0f,  2.0f },
        { "Dark Colour",         "dark colour: low cut and a darker top for harsh sources",       0.0f,  6.0f, 50.0f, "O", 100.0f,  0.0f },
        { "Lo-Fi Cassette",      "lo-fi: a worn cassette, dark and broken up",                    6.0f, 24.0f, 85.0f, "O", 100.0f,  8.0f },
    };

    // The table is a function-local static, built on the first call and kept until the program
    // ends, so references to it and pointers to its rows can be held without owning them.
    return bank;
}

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    // The comparison minds letter case: "Master Glue" is found, "master glue" gives nullptr.
    for (const auto& preset : factoryPresets())
        if (name == preset.name)
            return &preset;

    return nullptr;
}

juce::String unknownPresetMessage (const juce::String& name)
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets())
        names.add ("'" + juce::String (preset.name) + "'");

    return "no factory preset '" + name + "'; there are " + names.joinIntoString (", ");
}

juce::String presetNameProblem (const juce::String& name, const std::vector<FactoryPreset>& bank)
{
    if (name.isEmpty() || name.length() > FactoryPreset::maxNameLength)
        return "a preset name has 1 to " + juce::String (FactoryPreset::maxNameLength) + " characters";

    if (! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -"))
        return "a preset name has only letters, digits, spaces and '-'";

    // Only plain spaces are left to look for, as the character check above has already turned away
    // tabs and other white space.
    if (name.trim() != name || name.contains ("  "))
        return "a preset name neither starts nor ends with a space nor holds two in a row";

    int sameSlug = 0;

    // The name is expected to be one of the bank's own, so its first match is itself and only a
    // second one is a clash. "Warm Master" and "warm-master" would both become "warm-master" and
    // count two.
    for (const auto& preset : bank)
        sameSlug += presetSlug (preset.name) == presetSlug (name) ? 1 : 0;

    if (sameSlug > 1)
        return "two presets have this name, or names that differ only in letter case and dashes";

    return {};
}

juce::String presetSlug (const juce::String& name)
{
    // Dashes already in the name stay, so "Lo-Fi Cassette" becomes "lo-fi-cassette" and the name
    // cannot be rebuilt from its slug.
    return name.toLowerCase().replaceCharacter (' ', '-');
}

void applyFactoryPreset (HalvekAudioProcessor& processor, const FactoryPreset& preset)
{
    const auto setPlainValue = [&processor] (const juce::String& id, float plain)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->beginChangeGesture();
        // The host side works in the normalised range 0 to 1, while the bank holds plain values,
        // so the parameter's own range does the conversion.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        parameter->endChangeGesture();
    };

    setPlainValue (inputID, preset.input);
    setPlainValue (driveID, preset.drive);
    setPlainValue (textureID, preset.texture);
    // A choice parameter's plain value is the index of the choice. Looking the letter up keeps the
    // bank independent of the order of the choices, but the letter has to be among them.
    setPlainValue (colorID, static_cast<float> (parameterFacts (colorID).choices().indexOf (preset.color)));
    setPlainValue (mixID, preset.mix);
    setPlainValue (outputID, preset.output);
}
