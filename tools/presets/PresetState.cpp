/*
 * Applies a factory preset to a processor made for that call and reads the state back from it.
 */
#include "PresetState.h"

#include "PluginProcessor.h"
#include "presets/PresetBlocks.h"

juce::MemoryBlock presetState (const FactoryPreset& preset)
{
    HalvekAudioProcessor processor;
    applyFactoryPreset (processor, preset);
    return presetStateOf (processor);
}

juce::MemoryBlock vst3ComponentState (const FactoryPreset& preset)
{
    // The argument is a memory block, so this calls the other overload and does not recurse.
    return vst3ComponentState (presetState (preset));
}
