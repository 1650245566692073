/*
 * Finds a built plug-in through JUCE's VST3 or LV2 format, creates an instance of it and gives
 * tests the means to inspect and run it. The constructor's LV2 search has to come first, since
 * load() looks an LV2 up by URI but a VST3 by its bundle path. The free functions then work on the
 * loaded instance: some read its parameters and programs, the others turn the message loop so that
 * asynchronous changes arrive.
 */
#include "PluginHost.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

PluginHost::PluginHost (BuiltPlugins builtPlugins)
    : plugins (std::move (builtPlugins))
{
    // An LV2 is known by its URI once the folder holding its bundle has been searched.
    lv2.searchPathsForPlugins (juce::FileSearchPath (plugins.lv2Bundle.getParentDirectory().getFullPathName()), false);
}

// An unknown format name leaves format null and types empty, so it fails in the same check as a
// plug-in that was not found, with "found 0" in the error.
std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (const juce::String& formatName, double sampleRate,
                                                             int maximumBlockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    juce::AudioPluginFormat* format = nullptr;

    if (formatName == vst3.getName())
    {
        format = &vst3;
        vst3.findAllTypesForFile (types, plugins.vst3Bundle.getFullPathName());
    }
    else if (formatName == lv2.getName())
    {
        format = &lv2;
        lv2.findAllTypesForFile (types, plugins.lv2Uri);
    }

    // Exactly one type is required, so the choice is never ambiguous: a bundle that lists two
    // plug-ins is refused with "found 2".
    if (format == nullptr || types.size() != 1)
    {
        error = "expected one " + formatName + " plug-in, found " + juce::String (types.size());
        return nullptr;
    }

    return format->createInstanceFromDescription (*types.getFirst(), sampleRate, maximumBlockSize, error);
}

// The pointers belong to the plug-in and are valid only while it lives. Without a bypass
// parameter, getBypassParameter() is null and nothing is left out.
std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> result;

    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            result.push_back (parameter);

    return result;
}

// Returns the first exact match in host order, or nullptr; the bypass parameter can't be found
// this way.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : pluginParameters (plugin))
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

juce::StringArray programNames (juce::AudioPluginInstance& plugin)
{
    struct Vst3ProgramList : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
            // A successful query adds a reference, which the release() below gives back.
            client.getIComponentPtr()->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo));

            if (unitInfo == nullptr)
                return;

            // Names from all lists join one array in list order: lists of 3 and 2 programs give 5
            // names. Programs are asked for by the list's id, not its index.
            for (Steinberg::int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info {};
                unitInfo->getProgramListInfo (list, info);

                for (Steinberg::int32 program = 0; program < info.programCount; ++program)
                {
                    Steinberg::Vst::String128 name {};
                    unitInfo->getProgramName (info.id, program, name);
                    names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                }
            }

            unitInfo->release();
        }

        juce::StringArray names;
    };

    if (plugin.getPluginDescription().pluginFormatName == "VST3")
    {
        Vst3ProgramList visitor;
        plugin.getExtensions (visitor);
        return visitor.names;
    }

    juce::StringArray names;

    for (int program = 0; program < plugin.getNumPrograms(); ++program)
        names.add (plugin.getProgramName (program));

    return names;
}

// The condition is tested before each turn, so one that already holds dispatches nothing. The
// limit is 300 turns of 10 ms, about 3 seconds. It is called once more at the end, so it must bear
// repeated calls.
bool runMessageLoopUntil (const std::function<bool()>& condition)
{
    constexpr int turnMilliseconds = 10, turnLimit = 300;

    for (int turn = 0; turn < turnLimit && ! condition(); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (turnMilliseconds);

    return condition();
}

void settle (juce::AudioPluginInstance& plugin)
{
    // processBlock works in place, so the buffer needs the larger channel count: 1 input and 2
    // outputs take 2 channels. The plug-in must be prepared before this call.
    juce::AudioBuffer<float> silence (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                      plugin.getBlockSize());
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
