#pragma once

#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the build adds to and corrects in the Turtle JUCE's LV2 helper writes into the bundle.
namespace Lv2BundleTurtle
{
    // Every parameter's lv2:symbol (its ID, so hosts address it as `drive`), unit and named
    // choices: IDs, ranges and choice names read from the processor's own parameter objects.
    juce::String parameterAdditions (juce::AudioProcessor& processor, const juce::String& pluginUri);

    // The bank as pset:Preset resources: label, purpose and the plug-in's state block, which
    // JUCE's LV2 wrapper hands to the processor's guarded restore.
    juce::String presets (const std::vector<FactoryPreset>& bank, const juce::String& pluginUri);

    // The manifest entries that let hosts find the presets without loading the plug-in's data.
    juce::String manifestAdditions (const std::vector<FactoryPreset>& bank, const juce::String& pluginUri);

    // Amends JUCE's dsp.ttl, ui.ttl and manifest.ttl in the bundle and writes presets.ttl.
    // Running it again changes nothing. Throws std::runtime_error when a file is not what JUCE
    // 7.0.5 writes.
    void amendBundle (const juce::File& bundle, juce::AudioProcessor& processor, const juce::String& pluginUri);
}
