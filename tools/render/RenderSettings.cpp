/*
 * Turns a render's options into settings that can be applied to several processors. checkSettings
 * tries them on a temporary processor, so errors and notes appear once and early; applySettings
 * repeats the same steps without printing, and stateBlock uses it to obtain the state that the
 * settings lead to.
 */
#include "RenderSettings.h"

#include "ParameterSettings.h"
#include "RawNames.h"

#include <iostream>

RenderSettings checkSettings (const RenderOptions& options)
{
    RenderSettings settings;
    settings.values = options.settings;
    settings.stateFile = options.stateToLoad;

    if (options.stateToLoad)
        settings.state = readStateFile (*options.stateToLoad);

    HalvekAudioProcessor processor;

    if (settings.state)
        restoreState (processor, *settings.state, *settings.stateFile);

    for (const auto& [id, text] : settings.values)
        if (const auto note = applySetting (processor, id, text); note.isNotEmpty())
            std::cerr << "note: " << rawBytesOf (note) << std::endl;

    return settings;
}

void applySettings (HalvekAudioProcessor& processor, const RenderSettings& settings)
{
    // The state comes first so that the single values are laid over it. Restoring it afterwards
    // could undo them.
    if (settings.state)
        restoreState (processor, *settings.state, *settings.stateFile);

    for (const auto& [id, text] : settings.values)
        applySetting (processor, id, text);
}

juce::MemoryBlock stateBlock (const RenderSettings& settings)
{
    HalvekAudioProcessor processor;
    applySettings (processor, settings);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
