/*
 * Tests a proposed name against one condition after another and returns the sentence for the first
 * it breaks, so later tests can rely on earlier ones.
 */
#include "presets/PresetName.h"

namespace
{
    bool isWindowsDeviceName (const juce::String& name)
    {
        static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL" };
        const auto upper = name.toUpperCase();
        // Exactly four characters, so "com1" is caught while "COM0" and "COM10" pass.
        const auto numbered = (upper.startsWith ("COM") || upper.startsWith ("LPT")) && upper.length() == 4
                           && juce::String ("123456789").containsChar (upper.getLastCharacter());
        return devices.contains (upper) || numbered;
    }
}

juce::String PresetName::problem (const juce::String& name)
{
    if (name.isEmpty() || name.length() > longest)
        return "a preset name has 1 to " + juce::String (longest) + " characters";

    for (const auto character : name)
        if (character < 0x20 || character == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (character))
            return "a preset name holds none of / \\ : * ? \" < > | nor control characters";

    // The empty name was refused above, so there is a first and a last character to test.
    for (const auto end : { name[0], name.getLastCharacter() })
        if (end == ' ' || end == '.')
            return "a preset name neither starts nor ends with a space or a dot";

    if (isWindowsDeviceName (name))
        return "a preset name is not one Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9)";

    return {};
}
