/*
 * Tests the saturation engine without the plug-in around it, first its curve and then whole
 * buffers. The curve tests call Engine::saturate and compare it with worked values and a long
 * double reference. The buffer tests mostly go through processed(), which runs a copy of the
 * signal through a new engine, so results can be compared without filter state passing between
 * runs. The ring-out test instead keeps one engine over several blocks, because that state is what
 * it looks for.
 */
#include "EngineFixture.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
    using Engine = CorvaneMastering<float>;

    // The gain saturate applies before its clamp, about 0.630957. Dividing a wanted y by it gives
    // the wet sample that reaches the curve as y.
    const float preGain = juce::Decibels::decibelsToGain (-4.0f);
    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    // The curve at a clamped value y, evaluated independently in long double.
    long double referenceCurve (long double y, long double t)
    {
        // At zero p is 0 too, and sin (theta) / p would be 0 / 0.
        if (y == 0)
            return 0;

        // For y = 0.5, p is 0.840896 and theta 0.660438, so the symmetric curve gives 0.613463 /
        // 0.840896 = 0.729535.
        const auto p = std::pow (std::fabs (y), 0.25L);
        const auto theta = juce::MathConstants<long double>::halfPi * y * p;
        const auto symmetric = std::sin (theta) / p;
        // Above zero this reduces to the straight line y * pi / 2, so 0.5 gives 0.785398. Below
        // zero both curves are the same and the texture has no effect.
        const auto asymmetric = y > 0 ? theta / p : symmetric;
        return asymmetric * t + symmetric * (1 - t);
    }

    TEST (SaturationCurve, WorkedValues)
    {
        struct Case { float y, t, expected; };
        const Case cases[] = {
            { 0.5f, 0.0f, 0.729535f }, { 0.5f, 0.5f, 0.757466f }, { 0.5f, 1.0f, 0.785398f },
            { -0.5f, 0.0f, -0.729535f }, { -0.5f, 0.5f, -0.729535f }, { -0.5f, 1.0f, -0.729535f },
            { 1.0f, 0.0f, 1.0f }, { 1.0f, 0.5f, 1.285398f }, { 1.0f, 1.0f, halfPi },
            { -1.0f, 1.0f, -1.0f }, { 0.0f, 0.5f, 0.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.y) + " at texture " + juce::String (c.t));
            // The expected values are rounded to six decimals, so the tolerance has to be wider
            // than in the reference test.
            EXPECT_NEAR (Engine::saturate (c.y / preGain, c.t), c.expected, 2.0e-6f);
        }
    }

    TEST (SaturationCurve, MatchesAnIndependentReferenceAcrossTheRange)
    {
        for (const auto t : { 0.0f, 0.3f, 1.0f })
            for (int i = -2000; i <= 2000; ++i)
            {
                // Runs from -1.6 to 1.6. The clamp sets in at 1 / preGain, about 1.585, so both
                // ends lie just inside the flat part.
                const auto w = 1.6f * static_cast<float> (i) / 2000.0f;
                const auto u = w * preGain;
                // Gain and clamp stay in float, so the reference starts from a y rounded to float
                // and the comparison is about the curve itself.
                const auto y = juce::jlimit (-1.0f, 1.0f, u);
                const auto expected = static_cast<float> (referenceCurve (y, t));
                ASSERT_NEAR (Engine::saturate (w, t), expected, 4.0e-7f) << "w = " << w << ", t = " << t;
            }
    }

    TEST (SaturationCurve, ClampsBeyondFourDecibelsOverFullScale)
    {
        for (const auto w : { 1.6f, 3.0f, 100.0f, 1.0e30f })
        {
            EXPECT_FLOAT_EQ (Engine::saturate (w, 0.0f), 1.0f);
            EXPECT_FLOAT_EQ (Engine::saturate (w, 1.0f), halfPi);
            EXPECT_FLOAT_EQ (Engine::saturate (-w, 0.0f), -1.0f);
            EXPECT_FLOAT_EQ (Engine::saturate (-w, 1.0f), -1.0f);
        }

        // The symmetric curve overshoots full scale slightly, near |y| = 0.9287, and never more.
        float peak = 0.0f, peakAt = 0.0f;
        for (int i = 0; i <= 100000; ++i)
        {
            const auto y = static_cast<float> (i) / 100000.0f;
            // Texture 0 selects the symmetric curve alone, so scanning the negative side finds the
            // same peak as the positive side would.
            const auto value = std::abs (Engine::saturate (-y / preGain, 0.0f));
            if (value > peak) { peak = value; peakAt = y; }
        }
        EXPECT_NEAR (peak, 1.00888f, 1.0e-5f);
        // The curve is nearly flat around its peak, so rounding can shift the position far more
        // than the height; hence the wider tolerance.
        EXPECT_NEAR (peakAt, 0.9287f, 1.0e-3f);
    }

    // Takes the signal by value, so the caller's buffer survives for later comparisons. The whole
    // signal goes through as a single block.
    juce::AudioBuffer<float> processed (const test::EngineSettings& settings, juce::AudioBuffer<float> signal)
    {
        Engine engine;
        test::prepareEngine (engine, settings, 48000.0, signal.getNumChannels(), signal.getNumSamples());
        test::run (engine, signal);
        return signal;
    }

    juce::AudioBuffer<float> negated (juce::AudioBuffer<float> buffer)
    {
        buffer.applyGain (-1.0f);
        return buffer;
    }

    TEST (Engine, TextureZeroIsOddSymmetricAndFullTextureIsNot)
    {
        const auto signal = test::makeSignal (2, 2048, 48000.0, 1.5f);

        for (const auto color : { 0.0f, 1.0f, 2.0f, 3.0f })
        {
            SCOPED_TRACE (color);
            // The fields are input, drive, texture, colour, mix and output, with the gains in dB
            // and texture and mix in percent.
            const auto symmetricSettings = test::EngineSettings { 0, 6, 0, color, 100, 0 };
            // Flipping a float's sign is exact, so an odd-symmetric chain has to match to the bit
            // and no tolerance is needed.
            EXPECT_TRUE (test::bitIdentical (processed (symmetricSettings, negated (signal)),
                                             negated (processed (symmetricSettings, signal))));

            const auto asymmetricSettings = test::EngineSettings { 0, 6, 100, color, 100, 0 };
            // Adding the response to the negated signal cancels whatever is odd-symmetric, so a
            // purely odd chain would leave silence.
            auto sum = processed (asymmetricSettings, signal);
            const auto mirrored = processed (asymmetricSettings, negated (signal));
            for (int channel = 0; channel < 2; ++channel)
                sum.addFrom (channel, 0, mirrored, channel, 0, sum.getNumSamples());
            EXPECT_GT (sum.getMagnitude (0, sum.getNumSamples()), 0.1f); // even harmonics do not cancel
        }
    }

    TEST (Engine, QuietSineLosesSeventyEightThousandthsOfADecibelAndStaysClean)
    {
        const auto amplitude = juce::Decibels::decibelsToGain (-40.0f);
        // At 48 kHz these are exactly 100 periods of 1 kHz, so no partial cycle distorts the RMS
        // values.
        juce::AudioBuffer<float> sine (1, 4800);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, amplitude * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f));

        for (const auto texture : { 0.0f, 50.0f, 100.0f })
        {
            SCOPED_TRACE (texture);
            const auto out = processed ({ 0, 0, texture, 0, 100, 0 }, sine);
            const auto gain = out.getRMSLevel (0, 0, out.getNumSamples()) / sine.getRMSLevel (0, 0, sine.getNumSamples());
            // Near zero the curve's slope is pi / 2, so the gain is 0.630957 x 1.570796 =
            // 0.991105, or -0.078 dB, whatever the texture.
            EXPECT_NEAR (juce::Decibels::gainToDecibels (gain), -0.078f, 0.001f);

            // What is not a scaled copy of the input is distortion: more than 90 dB down.
            const auto linearGain = preGain * halfPi;
            double residual = 0.0;
            for (int i = 0; i < out.getNumSamples(); ++i)
                residual = std::max (residual, std::abs ((double) out.getSample (0, i) - linearGain * sine.getSample (0, i)));
            // A ratio of 3.0e-5 is -90.5 dB, measured between the largest residual and the sine's
            // peak.
            EXPECT_LT (residual, amplitude * 3.0e-5);
        }
    }

    TEST (Engine, MixZeroIsExactlyTheGainedInput)
    {
        const auto signal = test::makeSignal (2, 1024, 48000.0, 0.9f);

        for (const auto color : { 0.0f, 1.0f, 2.0f, 3.0f })
        {
            const auto out = processed ({ 5.5f, 18.0f, 70.0f, color, 0, -7.25f }, signal);
            const auto inputGain = juce::Decibels::decibelsToGain (5.5f);
            const auto outputGain = juce::Decibels::decibelsToGain (-7.25f);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    ASSERT_EQ (out.getSample (channel, i), signal.getSample (channel, i) * inputGain * outputGain);
        }
    }

    TEST (Engine, ColourIsTruncatedAndUnknownModesDoNotFilter)
    {
        const auto signal = test::makeSignal (2, 2048);
        EXPECT_TRUE (test::bitIdentical (processed ({ 0, 6, 30, 1.9f, 100, 0 }, signal), processed ({ 0, 6, 30, 1.0f, 100, 0 }, signal)));
        EXPECT_TRUE (test::bitIdentical (processed ({ 0, 6, 30, 4.0f, 100, 0 }, signal), processed ({ 0, 6, 30, 0.0f, 100, 0 }, signal)));
        // Shows that mode 1 does filter, without which the two checks above would also pass if the
        // colour were ignored.
        EXPECT_FALSE (test::bitIdentical (processed ({ 0, 6, 30, 1.0f, 100, 0 }, signal), processed ({ 0, 6, 30, 0.0f, 100, 0 }, signal)));
    }

    TEST (Engine, SilenceStaysSilentAndFiltersRingOutAfterSound)
    {
        for (const auto color : { 0.0f, 1.0f, 2.0f, 3.0f })
        {
            SCOPED_TRACE (color);
            // One engine serves all three blocks below, so the filters carry the burst into the
            // silence after it.
            Engine engine;
            test::prepareEngine (engine, { 0, 12, 50, color, 100, 0 }, 48000.0, 2, 512);

            juce::AudioBuffer<float> silence (2, 512);
            silence.clear();
            test::run (engine, silence);
            EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);

            auto burst = test::makeSignal (2, 512);
            test::run (engine, burst);

            // The engine writes its output into the buffer it is given, so the input has to be
            // silenced again.
            silence.clear();
            test::run (engine, silence);
            // Colour 0 has no filter and so no memory: its output stops with the input.
            if (color == 0.0f)
                EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);
            else
                EXPECT_GT (silence.getMagnitude (0, 512), 0.0f);
        }
    }

    TEST (Engine, EmptyBlockChangesNothing)
    {
        Engine engine;
        test::prepareEngine (engine, { 3, 6, 50, 1, 100, 0 }, 48000.0, 2, 512);
        juce::AudioBuffer<float> empty (2, 0);
        test::run (engine, empty);
        EXPECT_EQ (engine.dryBuffer.getNumChannels(), 2);
        // The dry copy takes the size of the block just processed, not the 512 samples the engine
        // was prepared for.
        EXPECT_EQ (engine.dryBuffer.getNumSamples(), 0);
    }

    TEST (Engine, FreshEngineHoldsZeroedCopiesAndTheModeNames)
    {
        Engine engine;
        for (const auto* value : { &engine.input, &engine.drive, &engine.texture, &engine.color,
                                   &engine.oversample, &engine.mix, &engine.output })
            EXPECT_EQ (value->load(), 0.0f);

        // The rate an engine holds until it is prepared.
        EXPECT_EQ (engine.sampleRate, 44100.0f);
        EXPECT_EQ (engine.colorNames, juce::StringArray ({ "N", "R", "S", "O" }));
        EXPECT_EQ (engine.oversampleNames, juce::StringArray ({ "OFF", "2x", "4x", "8x", "16x" }));
    }
}
