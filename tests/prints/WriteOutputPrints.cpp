// Writes the processor's output prints (PrintCases.h) and the parameter values that state blocks
// restore ("restored.f32"), so that builds for different systems can be compared byte for byte.
// The value texts are made from JUCE's integer random generator and integer formatting alone,
// never a float printer, whose last digits may differ.

#include "PrintCases.h"
#include "ProcessorFixture.h"

#include <iostream>

namespace
{
    juce::AudioBuffer<float> processed (const juce::AudioBuffer<float>& input, double sampleRate, int colour, int oversample)
    {
        HalvekAudioProcessor processor;
        test::setPlain (processor, prints::settings (colour, oversample));
        processor.prepareToPlay (sampleRate, prints::blockSize);

        auto output = input;
        test::processInBlocks (processor, output, prints::blockSize);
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

    if (! prints::writeEveryChoice (directory, processed) || ! prints::write (directory.getChildFile ("restored.f32"), restoredValues()))
    {
        std::cerr << "cannot write into " << directory.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}
