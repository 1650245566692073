#pragma once

// What the output prints are made of, for every program that writes them (the processor's, the
// CLAP's): one fixed input, the settings at every colour and oversampling choice, the rates, and
// the raw little-endian float files, one per choice ("R-4x.f32" at 48 kHz, "44100/R-4x.f32" at
// the other rates hosts run most). The input comes from JUCE's integer random generator alone,
// never the maths library, whose last bits may differ.

#include "Parameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>

namespace prints
{
    inline constexpr int numSamples = 6000;

    // The colours' filters are designed for the host's rate, and the maths libraries' float sine and
    // cosine differ in the last bit for some designs (MinGW's and glibc's at 44.1 kHz).
    inline constexpr double firstRate = 48000.0;
    inline constexpr double otherRates[] = { 44100.0, 88200.0, 96000.0, 192000.0 };

    // Noise rising from quiet to past full scale, with a stretch of silence and of square wave.
    inline juce::AudioBuffer<float> makeInput()
    {
        juce::AudioBuffer<float> input (2, numSamples);
        juce::Random random (20261219);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto level = 0.05f + 1.45f * (float) i / (float) numSamples;
                const auto square = ((i / 48) % 2 == 0) ? 0.7f : -0.7f;
                const auto noise = random.nextFloat() * 2.0f - 1.0f;
                input.setSample (channel, i, i < 500 ? 0.0f : i < 1500 ? square : level * noise);
            }

        return input;
    }

    inline constexpr int blockSize = 512;

    // The seven plain values of one choice.
    inline std::map<juce::String, float> settings (int colour, int oversample)
    {
        return { { inputID, 2.0f }, { driveID, 14.0f }, { textureID, 65.0f }, { colorID, (float) colour },
                 { oversampleID, (float) oversample }, { mixID, 85.0f }, { outputID, -3.0f } };
    }

    inline bool write (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        juce::MemoryOutputStream bytes;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                bytes.writeFloat (buffer.getSample (channel, i));

        return file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }

    // Writes the input, then process (input, sampleRate, colour, oversample) at every rate and
    // choice into the directory; false when a file cannot be written.
    template <typename Process>
    bool writeEveryChoice (const juce::File& directory, Process&& process)
    {
        const auto input = makeInput();
        const auto colours = parameterFacts (colorID).choices();
        const auto oversampling = parameterFacts (oversampleID).choices();

        const auto writeRate = [&] (const juce::File& folder, double sampleRate)
        {
            for (int colour = 0; colour < colours.size(); ++colour)
                for (int oversample = 0; oversample < oversampling.size(); ++oversample)
                    if (! write (folder.getChildFile (colours[colour] + "-" + oversampling[oversample] + ".f32"),
                                 process (input, sampleRate, colour, oversample)))
                        return false;

            return true;
        };

        auto written = directory.createDirectory() && write (directory.getChildFile ("input.f32"), input)
                    && writeRate (directory, firstRate);

        for (const auto rate : otherRates)
        {
            const auto folder = directory.getChildFile (juce::String (juce::roundToInt (rate)));
            written = written && folder.createDirectory() && writeRate (folder, rate);
        }

        return written;
    }
}
