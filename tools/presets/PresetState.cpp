#include "PresetState.h"

#include "Parameters.h"
#include "PluginProcessor.h"
#include "presets/PresetBlocks.h"

namespace
{
    void setPlainValue (HalvekAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

juce::MemoryBlock presetState (const FactoryPreset& preset)
{
    HalvekAudioProcessor processor;
    setPlainValue (processor, inputID, preset.input);
    setPlainValue (processor, driveID, preset.drive);
    setPlainValue (processor, textureID, preset.texture);
    auto* color = processor.valueTreeState.getParameter (colorID);
    color->setValueNotifyingHost (color->getValueForText (preset.color));
    setPlainValue (processor, mixID, preset.mix);
    setPlainValue (processor, outputID, preset.output);
    return presetStateOf (processor);
}

juce::MemoryBlock vst3ComponentState (const FactoryPreset& preset)
{
    return vst3ComponentState (presetState (preset));
}
