#pragma once

#include "PluginProcessor.h"
#include "presets/UserPresets.h"

#include <vector>

// The presets the window offers, in the order of its menu and its arrows: the factory bank, then
// the user's own. A user file named like a factory preset is left out, as the renderer's --preset
// leaves it: a factory preset's name always means the factory preset (scripts/setup.sh also puts
// copies of the factory files in the user's folder). Message thread only.
namespace PresetChoices
{
    using PresetInUse = HalvekAudioProcessor::PresetInUse;

    struct Choice
    {
        PresetInUse::Kind kind;
        juce::String name;
        juce::File file; // a user preset's

        bool isInUse (const PresetInUse& inUse) const { return kind == inUse.kind && name == inUse.name; }
    };

    struct Offered
    {
        std::vector<Choice> choices;
        juce::String problem; // why the user's presets are missing or cut short, or empty
    };

    Offered offered (const juce::File& userFolder = UserPresets::folder());

    // Sets every parameter but Oversample to the preset's as one step of the undo history, and makes
    // it the preset in use; fails with the reason and changes nothing.
    juce::Result load (HalvekAudioProcessor&, const Choice&);

    // Makes the processor's current settings the preset in use, under that name (after a save).
    void useCurrentSettingsAs (HalvekAudioProcessor&, PresetInUse::Kind, const juce::String& name);

    // What the bar shows for the preset in use: its name, or "Default" for none.
    juce::String nameOf (const PresetInUse&);

    // Whether a setting other than Oversample differs from the preset in use's (for none, from the
    // defaults). Values within half a step of the parameter's interval count as equal.
    bool isChanged (HalvekAudioProcessor&);

    // The choice `delta` places from `from` (the preset in use when it is none of them), wrapping
    // round; from none of them, forward starts at the first and backward at the last.
    const Choice& step (const std::vector<Choice>&, const PresetInUse& from, int delta);
}
