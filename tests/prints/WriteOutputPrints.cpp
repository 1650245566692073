// Writes the processor's output for one fixed input at every colour and oversampling choice, one
// raw little-endian float file per pair ("R-4x.f32"), so that builds for different systems can be
// compared byte for byte. The input is made from JUCE's integer random generator alone, never the
// maths library, whose last bits may differ between systems.

#include "Parameters.h"
#include "ProcessorFixture.h"

#include <iostream>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numSamples = 6000;

    // Noise rising from quiet to past full scale, with a stretch of silence and of square wave.
    juce::AudioBuffer<float> makeInput()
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

    juce::AudioBuffer<float> processed (const juce::AudioBuffer<float>& input, int colour, int oversample)
    {
        HalvekAudioProcessor processor;
        test::setPlain (processor, { { inputID, 2.0f }, { driveID, 14.0f }, { textureID, 65.0f },
                                     { colorID, (float) colour }, { oversampleID, (float) oversample },
                                     { mixID, 85.0f }, { outputID, -3.0f } });
        processor.prepareToPlay (sampleRate, 512);

        auto output = input;
        test::processInBlocks (processor, output, 512);
        return output;
    }

    bool write (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        juce::MemoryOutputStream bytes;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                bytes.writeFloat (buffer.getSample (channel, i));

        return file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " DIR" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto input = makeInput();
    const auto colours = parameterFacts (colorID).choices();
    const auto oversampling = parameterFacts (oversampleID).choices();

    if (! directory.createDirectory() || ! write (directory.getChildFile ("input.f32"), input))
    {
        std::cerr << "cannot write into " << directory.getFullPathName() << std::endl;
        return 1;
    }

    for (int colour = 0; colour < colours.size(); ++colour)
        for (int oversample = 0; oversample < oversampling.size(); ++oversample)
            if (! write (directory.getChildFile (colours[colour] + "-" + oversampling[oversample] + ".f32"),
                         processed (input, colour, oversample)))
            {
                std::cerr << "cannot write into " << directory.getFullPathName() << std::endl;
                return 1;
            }

    return 0;
}
