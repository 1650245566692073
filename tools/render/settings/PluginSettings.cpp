/*
 * Collects the plug-in settings of a run and plays them into processors in a fixed order: state,
 * preset, typed values, then a job's preset and values. Each layer is applied over the earlier
 * ones, so changing the order changes the sound. checkSettings tries the run's own layers once,
 * and applySettings repeats them for each processor it is given.
 */
#include "settings/PluginSettings.h"

#include "settings/NamedPresets.h"
#include "settings/StateFile.h"
#include "settings/TypedValues.h"
#include "files/RawNames.h"

#include <iostream>

namespace
{
    void applyStateAndPreset (HalvekAudioProcessor& processor, const PluginSettings& settings)
    {
        // A state needs its stateFile set too, for the error message; checkSettings fills in both
        // from the same option.
        if (settings.state)
            restoreState (processor, *settings.state, *settings.stateFile);

        // Checked by the restore when it was read.
        if (settings.preset)
            processor.setStateInformation (settings.preset->getData(), static_cast<int> (settings.preset->getSize()));
    }
}

PluginSettings checkSettings (const SettingsOptions& options)
{
    PluginSettings settings;
    settings.values = options.values;
    settings.stateFile = options.stateFile;

    if (options.stateFile)
        settings.state = readStateFile (*options.stateFile);

    if (options.preset)
        settings.preset = namedPresetState (*options.preset);

    // A scratch processor, dropped on return: it is there for the exceptions and notes.
    HalvekAudioProcessor processor;
    applyStateAndPreset (processor, settings);

    for (const auto& [id, text] : settings.values)
        if (const auto note = applySetting (processor, id, text); note.isNotEmpty())
            std::cerr << "note: " << rawBytesOf (note) << std::endl;

    return settings;
}

void applySettings (HalvekAudioProcessor& processor, const PluginSettings& settings)
{
    applyStateAndPreset (processor, settings);

    for (const auto& [id, text] : settings.values)
        applySetting (processor, id, text);

    // Loaded over the run's typed values, so what the job's preset sets replaces them.
    if (settings.jobPreset)
        processor.setStateInformation (settings.jobPreset->getData(), static_cast<int> (settings.jobPreset->getSize()));

    for (const auto& [id, text] : settings.jobValues)
        applySetting (processor, id, text);
}

juce::MemoryBlock stateBlock (const PluginSettings& settings)
{
    HalvekAudioProcessor processor;
    applySettings (processor, settings);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
