/*
 * Measures what a preset does to loudness, peaks and distortion, and prints the results with its
 * settings. The loudness and peak figures come from a demo loop measured before and after
 * processing; distortion comes from a separate test tone. Both signals go through a helper that
 * loads the preset into a new processor and overwrites the buffer it is given. No figures are
 * kept, so listing the bank measures each preset afresh.
 */
#include "plots/PresetFigures.h"

#include "demo/DemoLoop.h"
#include "loudness/LoudnessMeter.h"
#include "plots/PlotMeasurement.h"
#include "PresetState.h"

#include <iostream>

namespace
{
    void processWithPreset (const FactoryPreset& preset, double sampleRate, juce::AudioBuffer<float>& signal)
    {
        // A new processor for each signal keeps the filter state of one measurement out of the
        // next.
        HalvekAudioProcessor processor;
        const auto state = presetState (preset);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        processThroughPlugin (processor, sampleRate, signal);
    }

    // The harmonics' amplitudes by a DFT over whole periods (48 samples each), after half a second
    // for the colour filters to settle: no window, no leakage.
    double thdPercentAt1kHz (const FactoryPreset& preset)
    {
        constexpr double sampleRate = 48000.0, frequency = 1000.0;
        // The 48000 measured samples are 1000 periods of the tone, and harmonic 23 lies at 23 kHz,
        // the last one below the 24 kHz Nyquist limit. A change of rate, frequency or length must
        // keep the periods whole.
        constexpr int settle = 24000, measured = 48000, highestHarmonic = 23;
        const auto amplitude = juce::Decibels::decibelsToGain (-12.0f);

        juce::AudioBuffer<float> tone (1, settle + measured);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

        processWithPreset (preset, sampleRate, tone);

        const auto harmonicPower = [&] (int harmonic)
        {
            double re = 0.0, im = 0.0;
            for (int i = settle; i < settle + measured; ++i)
            {
                const auto phase = juce::MathConstants<double>::twoPi * frequency * harmonic * i / sampleRate;
                re += tone.getSample (0, i) * std::cos (phase);
                im += tone.getSample (0, i) * std::sin (phase);
            }
            return re * re + im * im;
        };

        double distortion = 0.0;
        for (int harmonic = 2; harmonic <= highestHarmonic; ++harmonic)
            distortion += harmonicPower (harmonic);

        // The powers are not normalised, since the common factor cancels in the ratio. Harmonics
        // that add up to 0.0001 of the fundamental's power give 1 %.
        return 100.0 * std::sqrt (distortion / harmonicPower (1));
    }

    // A true peak of -1 dBTP at -14 LUFS gives 13.
    double plr (const LoudnessFigures& figures) { return figures.truePeakDbtp - figures.integratedLufs; }

    juce::String signedFigure (double value, int decimals)
    {
        return (value >= 0.0 ? "+" : "") + juce::String (value, decimals);
    }
}

PresetFigures measurePreset (const FactoryPreset& preset)
{
    constexpr double sampleRate = 44100.0;
    auto loop = synthesiseDemoLoop (sampleRate);
    // Measured first, because processing replaces the loop in place.
    const auto before = measureLoudness (loop, sampleRate);
    processWithPreset (preset, sampleRate, loop);
    const auto after = measureLoudness (loop, sampleRate);

    return { after.integratedLufs - before.integratedLufs, after.truePeakDbtp - before.truePeakDbtp,
             plr (after) - plr (before), thdPercentAt1kHz (preset) };
}

void listPresets()
{
    const auto& bank = factoryPresets();

    // A block of short lines a preset, for an 80-column terminal.
    for (const auto& preset : bank)
    {
        const auto figures = measurePreset (preset);
        // The blank line goes between blocks and not after the last; comparing addresses works
        // only while the loop takes references into the bank.
        std::cout << preset.name << "\n  " << preset.purpose
                  << "\n  input " << juce::String (preset.input) << " dB, drive " << juce::String (preset.drive)
                  << " dB, texture " << juce::String (preset.texture) << " %, color " << preset.color << ", mix "
                  << juce::String (preset.mix) << " %, output " << juce::String (preset.output) << " dB"
                  << "\n  loudness " << signedFigure (figures.loudnessChangeLu, 1) << " LU, true peak "
                  << signedFigure (figures.truePeakChangeDb, 1) << " dB, PLR " << signedFigure (figures.plrChangeLu, 1)
                  << " LU, THD " << juce::String (figures.thdPercent, 2) << " %\n"
                  << (&preset != &bank.back() ? "\n" : "") << std::flush;
    }
}
