/*
 * Resolves a preset name to its state block, and screens names before they are loaded or saved.
 * Both lookups ask the factory presets first and turn to the user's file only when none matches.
 */
#include "settings/NamedPresets.h"

#include "presets/FactoryPresets.h"
#include "PresetState.h"
#include "presets/PresetName.h"
#include "terminal/Failures.h"

void requireKnownPreset (const juce::String& name, const juce::String& option)
{
    // Only the file's existence is tested here; damaged contents come to light in
    // namedPresetState.
    if (findFactoryPreset (name) == nullptr && ! UserPresets::fileOf (name).existsAsFile())
        throw UsageError (option + ": " + unknownPresetMessage (name) + "; nor is there a user preset of that name in "
                          + UserPresets::folder().getFullPathName());
}

juce::MemoryBlock namedPresetState (const juce::String& name)
{
    if (const auto* factory = findFactoryPreset (name))
        return presetState (*factory);

    juce::MemoryBlock preset;

    // Existence is not tested again: any failed read becomes a RenderFailure with its reason.
    if (const auto read = UserPresets::read (UserPresets::fileOf (name), preset); read.failed())
        throw RenderFailure ("the user preset '" + name + "': " + read.getErrorMessage());

    return preset;
}

void requireSavablePresetName (const juce::String& name)
{
    if (const auto problem = PresetName::problem (name); problem.isNotEmpty())
        throw UsageError ("--save-preset '" + name + "': " + problem);

    if (findFactoryPreset (name) != nullptr)
        throw UsageError ("--save-preset '" + name + "' is a factory preset's name; --preset would never reach a user preset of that name");
}
