/*
 * Builds preset blocks by driving a real processor: the preset's values are set on a fresh
 * instance, which then saves itself, so the bytes follow the plug-in's own format. The saved XML
 * is edited before it is packed again. The VST3 variant starts from that block and appends a
 * trailer.
 */
#include "PresetState.h"

#include "Parameters.h"
#include "PluginProcessor.h"

namespace
{
    void setPlainValue (HalvekAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        // The host-facing setter takes a normalised value, so the plain one is first mapped
        // through the parameter's own range.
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
    // The preset holds the colour as text, so the parameter itself translates it to its normalised
    // value.
    color->setValueNotifyingHost (color->getValueForText (preset.color));
    setPlainValue (processor, mixID, preset.mix);
    setPlainValue (processor, outputID, preset.output);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    jassert (xml != nullptr);

    for (auto* child = xml->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->getStringAttribute ("id") == oversampleID)
        {
            xml->removeChildElement (child, true);
            // The removed child is deleted, so stepping on from it would read freed memory.
            break;
        }
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

juce::MemoryBlock vst3ComponentState (const FactoryPreset& preset)
{
    // As juce_VST3_Wrapper.cpp's getStateInformation appends it for a plug-in without a bypass
    // parameter of its own.
    static constexpr const char* privateDataIdentifier = "JUCEPrivateData";

    auto block = presetState (preset);
    juce::MemoryOutputStream extra;
    extra.writeInt64 (0);

    juce::ValueTree privateData (privateDataIdentifier);
    privateData.setProperty ("Bypass", juce::var (false), nullptr);
    privateData.writeToStream (extra);

    // The size leaves out the eight bytes of the leading zero: with N bytes of tree data the
    // stream holds 8 + N here, and N is written.
    extra.writeInt64 (static_cast<juce::int64> (extra.getDataSize() - sizeof (juce::int64)));
    extra << privateDataIdentifier;

    block.append (extra.getData(), extra.getDataSize());
    return block;
}
