// Writes the output prints (PrintCases.h) through the built CLAP, driven by the host on the CLAP
// headers alone, so that they can be held to the processor's, which the Linux build wrote, byte
// for byte: the same check for the Linux CLAP and for the Windows one under Wine.

#include "ClapHost.h"
#include "PrintCases.h"

#include <iostream>

namespace
{
    // The CLAP's output for one choice at one rate; empty when the plug-in could not play it.
    juce::AudioBuffer<float> processed (const std::string& clapFile, const juce::AudioBuffer<float>& input, double sampleRate,
                                        int colour, int oversample)
    {
        std::string error;
        const auto instance = ClapInstance::create (clapFile, "audio.halvek.corvane-mastering-tape-saturator", error);

        if (instance == nullptr)
        {
            std::cerr << error << std::endl;
            return {};
        }

        std::vector<ClapInstance::ParameterEvent> events;
        const auto settings = prints::settings (colour, oversample);

        for (uint32_t i = 0; i < instance->parameterCount(); ++i)
            if (const auto info = instance->parameterInfo (i))
                for (const auto& [id, value] : settings)
                    if (juce::String (parameterFacts (id).name) == info->name)
                        events.push_back ({ info->id, (double) value });

        if (events.size() != settings.size())
            return {};

        instance->flush (events);

        if (! instance->activate (sampleRate, prints::blockSize))
            return {};

        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += prints::blockSize)
        {
            float* channels[] { output.getWritePointer (0, start), output.getWritePointer (1, start) };
            const auto length = juce::jmin (prints::blockSize, output.getNumSamples() - start);

            if (instance->process (channels, 2, (uint32_t) length, {}) == CLAP_PROCESS_ERROR)
                return {};
        }

        return output;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " CLAP_FILE DIR" << std::endl;
        return 2;
    }

    const std::string clapFile = argv[1];
    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const auto process = [&] (const juce::AudioBuffer<float>& input, double sampleRate, int colour, int oversample)
    {
        return processed (clapFile, input, sampleRate, colour, oversample);
    };

    // An empty buffer writes an empty file, whose hash then names the choice that failed.
    if (! prints::writeEveryChoice (directory, process))
    {
        std::cerr << "cannot write into " << directory.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}
