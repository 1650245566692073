#pragma once

#include "PluginHost.h"
#include "ReferenceFile.h"

#include <gtest/gtest.h>

#include <optional>

// What main() sets up from the command line for every test of the host.
namespace HostTestSetup
{
    inline std::optional<PluginHost> host;
    inline Reference::Data reference;
    inline juce::File vst3Presets; // the build's .vstpreset files
    inline std::string clapFile;   // the built .clap, when the build has one

    // The built plug-in in the format ("VST3" or "LV2"), or nullptr after a test failure that says why.
    inline std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& format, double rate, int maximumBlockSize)
    {
        if (! host.has_value())
        {
            ADD_FAILURE() << "usage: --vst3 <bundle> --lv2 <bundle> --lv2-uri <uri> --reference <file> --vst3-presets <folder>";
            return nullptr;
        }

        juce::String error;
        auto plugin = host->load (format, rate, maximumBlockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    // Sample for sample, naming the first difference.
    inline void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

        int mismatches = 0;
        juce::String first;

        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                if (actual.getSample (channel, i) != expected.getSample (channel, i) && mismatches++ == 0)
                    first << "channel " << channel << " sample " << i << ": " << actual.getSample (channel, i)
                          << " instead of " << expected.getSample (channel, i);

        EXPECT_EQ (mismatches, 0) << "first difference at " << first;
    }
}
