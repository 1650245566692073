#pragma once

#include <juce_core/juce_core.h>

// The one rule for a user preset's name, which is also its file's name on every system: 1 to 60
// characters; none of / \ : * ? " < > | nor a control character; neither starting nor ending with
// a space or a dot; not a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1
// to LPT9, in any letter case). A name that breaks it is refused, never changed.
namespace PresetName
{
    inline constexpr int longest = 60; // 240 bytes of UTF-8 at most, with ".vstpreset" under 255

    // The part of the rule the name breaks, as a sentence, or empty when it keeps it.
    juce::String problem (const juce::String& name);
}
