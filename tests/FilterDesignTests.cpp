/*
 * Checks the engine's filters against expected gains at 48 kHz in two ways: one test computes the
 * gain from the filters' coefficients, while the other feeds two low cuts a sine at their cutoff
 * and measures what comes out.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
    using Engine = CorvaneMastering<float>;

    struct MagnitudeCase
    {
        const char* name;
        // A pointer to member, so the table can name a filter before the engine exists.
        Engine::IIRSet Engine::*filter;
        double frequency, expectedDecibels;
    };

    TEST (FilterDesign, MagnitudesAtFortyEightKilohertz)
    {
        const MagnitudeCase cases[] = {
            { "rBell2k", &Engine::rBell2k, 2000, 0.2 },
            { "rBell120", &Engine::rBell120, 120, -0.2 },
            { "rBell15k", &Engine::rBell15k, 15000, 0.5 },
            { "rShelf10k", &Engine::rShelf10k, 10000, -0.5 },
            { "rShelf10k", &Engine::rShelf10k, 20000, -0.99 },
            { "rHighPass35", &Engine::rHighPass35, 35, -1.41 },
            { "rHighPass35", &Engine::rHighPass35, 20, -9.29 },
            { "sShelf8k", &Engine::sShelf8k, 8000, -1.0 },
            { "oShelf8k", &Engine::oShelf8k, 8000, -2.0 },
        };

        Engine engine;
        test::prepareEngine (engine, {});
        // The magnitudes below are evaluated at 48000, so coefficients designed for another rate
        // would not match the table.
        ASSERT_EQ (engine.sampleRate, 48000.0f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.frequency) + " Hz");
            const auto magnitude = (engine.*c.filter).state->getMagnitudeForFrequency (c.frequency, 48000.0);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitude), c.expectedDecibels, 0.01);
        }
    }

    TEST (FilterDesign, LowCutsAreSixDecibelsDownAtTheirCutoff)
    {
        Engine engine;
        test::prepareEngine (engine, {}, 48000.0, 1, 48000);

        for (auto [lowCut, cutoff] : { std::pair { &engine.sLowCut25, 25.0 }, std::pair { &engine.oLowCut30, 30.0 } })
        {
            SCOPED_TRACE (cutoff);
            juce::AudioBuffer<float> sine (1, 48000);
            for (int i = 0; i < sine.getNumSamples(); ++i)
                sine.setSample (0, i, std::sin ((float) (juce::MathConstants<double>::twoPi * cutoff * i / 48000.0)));

            juce::dsp::AudioBlock<float> block (sine);
            lowCut->process (juce::dsp::ProcessContextReplacing<float> (block));
            // Skips the first half second, while the filter settles. The rest holds 12.5 cycles at
            // 25 Hz and 15 at 30 Hz, both whole numbers of half cycles, so RMS times the square
            // root of 2 gives the peak. Half the input's amplitude is -6.02 dB.
            const auto settled = sine.getRMSLevel (0, 24000, 24000) * juce::MathConstants<float>::sqrt2;
            EXPECT_NEAR (juce::Decibels::gainToDecibels (settled), -6.02f, 0.05f);
        }
    }
}
