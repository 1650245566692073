#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// Loads the freshly built plug-in through JUCE's own VST3 and LV2 hosting, as a DAW would.
class PluginHost
{
public:
    struct BuiltPlugins
    {
        juce::File vst3Bundle;
        juce::File lv2Bundle;
        juce::String lv2Uri;
    };

    explicit PluginHost (BuiltPlugins);

    // formatName is "VST3" or "LV2"; on failure returns nullptr and says why in error.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& formatName, double sampleRate,
                                                     int maximumBlockSize, juce::String& error);

private:
    BuiltPlugins plugins;
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};

// The plug-in's own parameters, in host order, without the bypass parameter the wrapper adds.
std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance&);
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& name);

// The programs a DAW offers for the plug-in. For VST3 that is the program list the plug-in
// publishes; JUCE's own host only looks for a program-change parameter, which JUCE's wrapper adds
// only when there is more than one program.
juce::StringArray programNames (juce::AudioPluginInstance&);

// Dispatches messages until the condition holds (wrappers report some changes asynchronously);
// gives up after a generous while and returns the condition's last answer.
bool runMessageLoopUntil (const std::function<bool()>& condition);

// One processed block and one turn of the message loop. LV2 exchanges parameter values with the
// plug-in only while it runs, so the values set on either side are in place afterwards.
void settle (juce::AudioPluginInstance&);
