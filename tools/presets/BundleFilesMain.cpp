// corvane-bundle-files: what the build generates from the plug-in's processor and the preset bank.
//   corvane-bundle-files lv2 BUNDLE   amend the LV2 bundle's Turtle and write its presets
//   corvane-bundle-files vst3 DIR     write one .vstpreset per preset into DIR
// A name the bank must not use, or a file not as expected, fails the build with one line.

#include "presets/FactoryPresets.h"
#include "GeneratedFile.h"
#include "Lv2BundleTurtle.h"
#include "PluginProcessor.h"
#include "PresetState.h"
#include "presets/VstPresetFile.h"

#include <iostream>

namespace
{
    void writeVstPresets (const juce::File& directory)
    {
        const auto& bank = factoryPresets();

        if (! directory.createDirectory())
            throw std::runtime_error ("cannot create " + directory.getFullPathName().toStdString());

        for (const auto& preset : bank)
        {
            if (const auto problem = presetNameProblem (preset.name, bank); problem.isNotEmpty())
                throw std::runtime_error ("preset '" + std::string (preset.name) + "': " + problem.toStdString());

            writeGeneratedFile (directory.getChildFile (juce::String (preset.name) + ".vstpreset"),
                                vstPresetFile (vst3ComponentClassId(), vst3ComponentState (preset)));
        }
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const juce::String command = argc == 3 ? argv[1] : "";

    try
    {
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[argc - 1]));

        if (command == "lv2")
        {
            HalvekAudioProcessor processor;
            Lv2BundleTurtle::amendBundle (target, processor, JucePlugin_LV2URI);
        }
        else if (command == "vst3")
        {
            writeVstPresets (target);
        }
        else
        {
            std::cerr << "usage: corvane-bundle-files lv2 BUNDLE | vst3 DIR" << std::endl;
            return 2;
        }

        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "corvane-bundle-files: " << error.what() << std::endl;
        return 1;
    }
}
