// Writes the processor's output for one fixed input at every colour and oversampling choice, one
// raw little-endian float file per pair ("R-4x.f32" at 48 kHz, "44100/R-4x.f32" at the other rates
// hosts run most), and the parameter values that state blocks restore ("restored.f32"), so that
// builds for different systems can be compared byte for byte.
// The input and the value texts are made from JUCE's integer random generator and integer
// formatting alone, never the maths library or a float printer, whose last bits may differ.

#include "Parameters.h"
#include "ProcessorFixture.h"

#include <iostream>

namespace
{
    constexpr int numSamples = 6000;

    // The colours' filters are designed for the host's rate, and the maths libraries' float sine and
    // cosine differ in the last bit for some designs (MinGW's and glibc's at 44.1 kHz).
    constexpr double firstRate = 48000.0;
    constexpr double otherRates[] = { 44100.0, 88200.0, 96000.0, 192000.0 };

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

    juce::AudioBuffer<float> processed (const juce::AudioBuffer<float>& input, double sampleRate, int colour, int oversample)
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

    // Decimal texts of every kind a block may hold: near the steps' midpoints ("12.005", then more
    // digits), long ones past what a double holds, exponents, signs, surrounding spaces.
    juce::StringArray valueTexts()
    {
        juce::StringArray texts { "0.0", "-7.25", "13.36999988555908", "4.799999237060547", "33.32999801635742",
                                  "12.005", "-0.005", "99.995", "1e1", "1.5E+1", "2.5e-1", "+3", " 4.5", "7.5abc",
                                  "0.30000000000000004", "23.994999999999997", "12.00500000000000000001" };
        juce::Random random (1219);

        for (int i = 0; i < 600; ++i)
        {
            const auto whole = random.nextInt (24) * (random.nextBool() ? 1 : -1);
            auto fraction = juce::String (random.nextInt (100)).paddedLeft ('0', 2) + "5";

            for (int digits = random.nextInt (18); --digits >= 0;)
                fraction << random.nextInt (10);

            texts.add (juce::String (whole) + "." + fraction);
        }

        return texts;
    }

    // Each text restored as the value of every parameter, into a fresh processor.
    juce::AudioBuffer<float> restoredValues()
    {
        const auto texts = valueTexts();
        juce::AudioBuffer<float> values (1, texts.size() * (int) parameterIDs.size());
        int index = 0;

        for (const auto& text : texts)
        {
            juce::XmlElement xml ("PARAMETERS");
            for (const auto* id : parameterIDs)
            {
                auto* child = xml.createNewChildElement ("PARAM");
                child->setAttribute ("id", *id);
                child->setAttribute ("value", text);
            }

            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (xml, block);
            HalvekAudioProcessor processor;
            processor.setStateInformation (block.getData(), (int) block.getSize());

            for (const auto* id : parameterIDs)
                values.setSample (0, index++, processor.valueTreeState.getRawParameterValue (*id)->load());
        }

        return values;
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

    if (! directory.createDirectory() || ! write (directory.getChildFile ("input.f32"), input)
        || ! write (directory.getChildFile ("restored.f32"), restoredValues()))
    {
        std::cerr << "cannot write into " << directory.getFullPathName() << std::endl;
        return 1;
    }

    const auto writeEveryChoice = [&] (const juce::File& folder, double sampleRate)
    {
        for (int colour = 0; colour < colours.size(); ++colour)
            for (int oversample = 0; oversample < oversampling.size(); ++oversample)
                if (! write (folder.getChildFile (colours[colour] + "-" + oversampling[oversample] + ".f32"),
                             processed (input, sampleRate, colour, oversample)))
                    return false;

        return true;
    };

    auto written = writeEveryChoice (directory, firstRate);

    for (const auto rate : otherRates)
    {
        const auto folder = directory.getChildFile (juce::String (juce::roundToInt (rate)));
        written = written && folder.createDirectory() && writeEveryChoice (folder, rate);
    }

    if (! written)
    {
        std::cerr << "cannot write into " << directory.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}
