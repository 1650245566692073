// Writes the in-process reference that the test host compares every plug-in format against:
// a test signal processed by the processor itself, with the settings that produced it.

#include "presets/FactoryPresets.h"
#include "PluginProcessor.h"
#include "PresetState.h"
#include "ReferenceFile.h"
#include "TestSignal.h"
#include "presets/UserPresets.h"

#include <cstdlib>
#include <iostream>
#include <numeric>

namespace
{
    // The name must match getName (100) exactly, and the value is in the parameter's own units;
    // convertTo0to1 turns it into the normalised form when it is applied. Parameters a case leaves
    // out keep a fresh processor's defaults.
    struct Setting
    {
        const char* parameterName;
        float plainValue;
    };

    struct CaseSettings
    {
        const char* name;
        std::vector<Setting> settings;
    };

    // Colour and oversampling indices: Color N R S O = 0..3, Oversample OFF 2x 4x = 0..2.
    const std::vector<CaseSettings> caseSettings {
        { "defaults", {} },
        { "drive 12 dB, colour R, 4x", { { "Drive", 12.0f }, { "Color", 1.0f }, { "Oversample", 2.0f } } },
        { "drive 6 dB, colour R, 2x", { { "Input", -3.0f }, { "Drive", 6.0f }, { "Texture", 30.0f }, { "Color", 1.0f },
                                        { "Oversample", 1.0f }, { "Mix", 70.0f }, { "Output", -1.5f } } },
        { "hot, colour S, no oversampling", { { "Input", 3.0f }, { "Drive", 12.0f }, { "Texture", 80.0f }, { "Color", 2.0f },
                                              { "Output", -6.0f } } },
        { "colour O, 4x, half wet", { { "Drive", 18.0f }, { "Texture", 0.0f }, { "Color", 3.0f }, { "Oversample", 2.0f },
                                      { "Mix", 50.0f } } },
    };

    constexpr double sampleRate = 48000.0;
    // No entry of blockLengths may exceed this, because the processor is prepared for blocks of at
    // most this size.
    constexpr int maximumBlockSize = 256;

    // Hosts send full blocks and, now and then, shorter ones.
    const std::vector<int> blockLengths { 256, 256, 100, 256, 1, 256, 256, 37, 256, 256 };

    // The test signal, rising in level so the saturator is driven progressively harder.
    juce::AudioBuffer<float> makeTestSignal (int numSamples)
    {
        auto signal = test::makeSignal (2, numSamples, sampleRate, 1.0f, 20260101);
        // The gain climbs linearly over the whole signal: with 1930 samples, sample 965 is scaled
        // by 0.6.
        signal.applyGainRamp (0, numSamples, 0.2f, 1.0f);
        return signal;
    }

    // An unknown name ends the program with exit code 1, so callers can use the reference
    // unchecked and a misspelt setting can't quietly leave a default in place. The cast is needed
    // because convertTo0to1 belongs to the ranged parameter class, not to the base class that
    // getParameters hands out.
    juce::RangedAudioParameter& findParameter (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getName (100) == name)
                return *ranged;

        std::cerr << "no parameter named " << name << "\n";
        std::exit (1);
    }

    // Expects a processor whose settings are already in place. The state is taken before any audio
    // runs, so it describes the settings alone, and the output starts as a copy of the input
    // because processing is in place and the untouched input must be stored too. The parameter
    // values stay empty for the caller to fill.
    Reference::Case processed (HalvekAudioProcessor& processor, const juce::String& name, int numSamples)
    {
        Reference::Case result { name, {}, makeTestSignal (numSamples), {}, {} };
        processor.getStateInformation (result.state);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
        result.output.makeCopyOf (result.input);
        Reference::processInBlocks (processor, result.output, blockLengths);
        return result;
    }

    // As `corvane-render --preset NAME` applies it, to a fresh processor.
    Reference::Case makePresetCase (const FactoryPreset& preset, int numSamples)
    {
        HalvekAudioProcessor processor;
        const auto state = presetState (preset);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        return processed (processor, preset.name, numSamples);
    }

    // A new processor for each case keeps settings and audio memories of one case out of the next.
    Reference::Case makeCase (const CaseSettings& settings, int numSamples)
    {
        HalvekAudioProcessor processor;

        for (const auto& setting : settings.settings)
        {
            auto& parameter = findParameter (processor, setting.parameterName);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (setting.plainValue));
        }

        auto result = processed (processor, settings.name, numSamples);

        // Reading the values back from the processor, instead of copying the case's list, records
        // every parameter. The "defaults" case lists no settings, yet still stores a full set.
        for (auto* parameter : processor.getParameters())
            result.normalisedValues.set (parameter->getName (100), parameter->getValue());

        return result;
    }

    // The first case's settings saved as a user preset by the library the window saves with: the
    // host test loads it into the VST3 and expects those values, Oversample aside.
    bool saveUserPreset (const CaseSettings& settings, const juce::File& folder)
    {
        HalvekAudioProcessor processor;

        for (const auto& setting : settings.settings)
        {
            auto& parameter = findParameter (processor, setting.parameterName);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (setting.plainValue));
        }

        // Replacing an existing preset lets the tool run again with the same output folder.
        const auto saved = UserPresets::save (processor, Reference::userPresetName, UserPresets::IfExists::replace, folder);

        if (saved.failed())
            std::cerr << saved.getErrorMessage() << "\n";

        return saved.wasOk();
    }

    // The index is the oversampling choice. Entry 0 is no oversampling and no latency; entry n
    // comes from n stages, each doubling the rate, so entry 2 is 4x and entry 4 is 16x.
    std::vector<int> latencyOfEveryChoice()
    {
        std::vector<int> latencies { 0 };

        for (size_t stages = 1; stages <= 4; ++stages)
        {
            juce::dsp::Oversampling<float> oversampler (2, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            oversampler.initProcessing (maximumBlockSize);
            // Makes the oversampler pad its delay to a whole number of samples, as the int list
            // requires.
            oversampler.setUsingIntegerLatency (true);
            latencies.push_back ((int) oversampler.getLatencyInSamples());
        }

        return latencies;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output file>\n";
        return 2;
    }

    // Declared before anything else that uses JUCE, so it is destroyed last, after the processors
    // and the data.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    Reference::Data data;
    data.sampleRate = sampleRate;
    data.maximumBlockSize = maximumBlockSize;
    data.blockLengths = blockLengths;
    data.latencies = latencyOfEveryChoice();

    // The signal is exactly as long as the blocks together, here 1930 samples, so processInBlocks
    // neither runs past the end nor leaves a tail unprocessed.
    const auto numSamples = std::accumulate (blockLengths.begin(), blockLengths.end(), 0);

    for (const auto& settings : caseSettings)
        data.cases.push_back (makeCase (settings, numSamples));

    for (const auto& preset : factoryPresets())
        data.presets.push_back (makePresetCase (preset, numSamples));

    // A relative argument is resolved against the working directory, while an absolute path is
    // taken as it is.
    const auto referenceFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // The preset folder sits beside the reference file. A failure here returns before the
    // reference is written, leaving a file from an earlier run untouched.
    if (! saveUserPreset (caseSettings.front(), referenceFile.getSiblingFile ("user-presets")))
        return 1;

    if (! Reference::write (data, referenceFile))
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
