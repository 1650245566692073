/*
 * Checks the loudness meter and the gain matching directly on synthesised audio, without running
 * the renderer. Helpers build tones and a moving signal in memory, which go to measureLoudness()
 * whole or to a LoudnessMeter in blocks. Two sets of figures, measured or made up, then go to
 * matchLoudness(), which gives the gain and the true peak to expect after it. checkCeiling() comes
 * after that, as it takes this peak and adds its warning to the same match. A figure that cannot
 * be measured is not finite, so the tests ask std::isfinite() instead of comparing with a special
 * value.
 */
#include "loudness/LoudnessMatch.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    constexpr double rate = 48000.0;

    using Waveform = std::function<double (double phase)>; // one period over phase 0 to 1

    const Waveform sine = [] (double phase) { return std::sin (juce::MathConstants<double>::twoPi * phase); };
    // Jumps from one level to the other between two samples, with no band-limiting. At 1000 Hz and
    // 48 kHz each half is 24 equal samples, which is what the true peak test needs.
    const Waveform square = [] (double phase) { return phase < 0.5 ? 1.0 : -1.0; };

    // A steady tone at the peak level given, the same in every channel.
    juce::AudioBuffer<float> tone (int numChannels, double seconds, double frequency, double peakDecibels,
                                   const Waveform& waveform = sine, double sampleRate = rate, double startPhase = 0.0)
    {
        // Rounded, not truncated: 0.4 s must give all 19200 frames of a gating block, and a
        // product a hair below that would otherwise lose one.
        juce::AudioBuffer<float> audio (numChannels, juce::roundToInt (seconds * sampleRate));
        // decibelsToGain() returns 0 at or below its floor, which is -100 dB by default; -1000
        // keeps the floor well away from the levels used here. A level of -20 dB gives an
        // amplitude of 0.1.
        const auto amplitude = juce::Decibels::decibelsToGain (peakDecibels, -1000.0);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // Worked out afresh from the index, so no rounding error builds up over a long tone.
            // The waveforms expect a phase under 1: sample 60 of 1000 Hz at 48 kHz is 1.25 periods
            // in and becomes 0.25.
            const auto phase = std::fmod (startPhase + frequency * i / sampleRate, 1.0);

            for (int channel = 0; channel < numChannels; ++channel)
                audio.setSample (channel, i, static_cast<float> (amplitude * waveform (phase)));
        }

        return audio;
    }

    // Both buffers need the same number of channels, since the count is taken from the first and
    // used to read the second.
    juce::AudioBuffer<float> oneAfterTheOther (const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second)
    {
        juce::AudioBuffer<float> joined (first.getNumChannels(), first.getNumSamples() + second.getNumSamples());

        for (int channel = 0; channel < joined.getNumChannels(); ++channel)
        {
            joined.copyFrom (channel, 0, first, channel, 0, first.getNumSamples());
            joined.copyFrom (channel, first.getNumSamples(), second, channel, 0, second.getNumSamples());
        }

        return joined;
    }

    // Two tones and a little noise, different in each channel: a signal with some movement.
    juce::AudioBuffer<float> music (double seconds)
    {
        juce::AudioBuffer<float> audio (2, juce::roundToInt (seconds * rate));
        // The fixed seed makes the signal the same on every run.
        juce::Random noise (42);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = i / rate;
            const auto swell = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 0.7 * t);

            // The low tone is 110 Hz on the left and 165 Hz on the right, and the noise is drawn
            // anew for each channel. The parts add up to at most 0.3 + 0.1 + 0.025 = 0.425, so
            // nothing comes near full scale.
            for (int channel = 0; channel < 2; ++channel)
                audio.setSample (channel, i, static_cast<float> (swell * 0.3 * std::sin (juce::MathConstants<double>::twoPi * (110.0 + 55.0 * channel) * t)
                                                                 + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 2500.0 * t)
                                                                 + 0.05 * (noise.nextDouble() - 0.5)));
        }

        return audio;
    }
}

// A sine's mean power is 3.01 dB under its peak, and two equal channels add 3.01 dB again, so a 1
// kHz stereo tone reads its own peak level: -20 dBFS gives -20 LUFS. One channel alone gives -20 -
// 3.01 = -23.01.
TEST (Loudness, KnownTonesReadTheirReferenceLoudness)
{
    struct Case
    {
        const char* description;
        juce::AudioBuffer<float> audio;
        double sampleRate;
        double expectedLufs;
    };

    auto leftOnly = tone (2, 5.0, 1000.0, -20.0);
    leftOnly.clear (1, 0, leftOnly.getNumSamples());

    const Case cases[] {
        { "stereo, -20 dBFS in both channels", tone (2, 5.0, 1000.0, -20.0), rate, -20.0 },
        { "stereo at 44.1 kHz", tone (2, 5.0, 1000.0, -20.0, sine, 44100.0), 44100.0, -20.0 },
        { "stereo, -26 dBFS", tone (2, 5.0, 1000.0, -26.0), rate, -26.0 },
        // One loudspeaker of two carries half the power.
        { "stereo, left channel only", std::move (leftOnly), rate, -23.01 },
        // Dual mono: a mono file plays on both loudspeakers, so it reads like the stereo file.
        { "mono, -20 dBFS", tone (1, 5.0, 1000.0, -20.0), rate, -20.0 },
    };

    for (const auto& testCase : cases)
    {
        const auto figures = measureLoudness (testCase.audio, testCase.sampleRate);
        EXPECT_NEAR (figures.integratedLufs, testCase.expectedLufs, 0.1) << testCase.description;
        EXPECT_NEAR (figures.rangeLu, 0.0, 0.1) << testCase.description << ": a steady tone has no range";
    }
}

// The first two test signals of EBU Tech 3342: 20 s at one level, then 20 s at another.
TEST (Loudness, RangeSpansTheLevelsOfAProgramme)
{
    // The range is the distance between the two levels, whichever comes first: 10 from -20 down to
    // -30, 5 from -20 up to -15. The tolerance leaves room for windows that straddle the change.
    for (const auto [second, expectedRange] : { std::pair { -30.0, 10.0 }, std::pair { -15.0, 5.0 } })
    {
        const auto figures = measureLoudness (oneAfterTheOther (tone (2, 20.0, 1000.0, -20.0), tone (2, 20.0, 1000.0, second)), rate);
        EXPECT_NEAR (figures.rangeLu, expectedRange, 1.0) << "-20 dBFS, then " << second << " dBFS";
    }
}

TEST (Loudness, TruePeakSeesBetweenTheSamples)
{
    // A full-scale sine whose samples hit the crest: true peak and sample peak agree.
    const auto fullScale = measureLoudness (tone (2, 1.0, 997.0, 0.0), rate);
    // 997 has no factor in common with 48000, so over one second the samples fall on every 1/48000
    // of a period, the crest included.
    EXPECT_NEAR (fullScale.truePeakDbtp, 0.0, 0.1);
    EXPECT_NEAR (fullScale.samplePeakDbfs, 0.0, 0.01);

    // A quarter of the sample rate sampled 45 degrees off its crests: every sample at -3 dB of a
    // full-scale wave.
    const auto between = measureLoudness (tone (2, 1.0, rate / 4.0, 0.0, sine, rate, 0.125), rate);
    // The phases are 0.125, 0.375, 0.625 and 0.875, where the sine is 0.707 or -0.707, which is
    // -3.01 dB. Only interpolation can find the 0 dB crest between them.
    EXPECT_NEAR (between.samplePeakDbfs, -3.01, 0.01);
    EXPECT_NEAR (between.truePeakDbtp, 0.0, 0.3);

    // Band-limited, a square wave overshoots its flat tops.
    const auto squareWave = measureLoudness (tone (2, 1.0, 1000.0, -6.0, square), rate);
    EXPECT_NEAR (squareWave.samplePeakDbfs, -6.0, 0.01);
    EXPECT_GT (squareWave.truePeakDbtp, squareWave.samplePeakDbfs + 0.5);
}

TEST (Loudness, SilenceAndShortAudioAreUnmeasurable)
{
    struct Case
    {
        const char* description;
        juce::AudioBuffer<float> audio;
        double sampleRate;
        bool integratedMeasurable, rangeMeasurable, peaksMeasurable;
    };

    juce::AudioBuffer<float> silence (2, 5 * 48000);
    silence.clear();

    // Each figure has its own need. Integrated loudness takes one block of 400 ms, 19200 frames,
    // and 399 ms is 48 short; the range takes 3 s; peaks take neither, so the tone under the gate
    // still has them. At 4 kHz the true peak is withheld too, while the sample peak remains.
    const Case cases[] {
        { "5 s of digital silence", std::move (silence), rate, false, false, false },
        { "a tone under the -70 LUFS gate", tone (2, 5.0, 1000.0, -75.0), rate, false, false, true },
        { "100 ms", tone (2, 0.1, 1000.0, -20.0), rate, false, false, true },
        { "399 ms", tone (1, 0.399, 1000.0, -20.0), rate, false, false, true },
        { "400 ms: one gating block", tone (1, 0.4, 1000.0, -20.0), rate, true, false, true },
        { "2 s: no 3 s window for the range", tone (2, 2.0, 1000.0, -20.0), rate, true, false, true },
        { "3 s", tone (2, 3.0, 1000.0, -20.0), rate, true, true, true },
        { "4 kHz, below what K-weighting is defined for", tone (2, 5.0, 500.0, -20.0, sine, 4000.0), 4000.0, false, false, false },
    };

    for (const auto& testCase : cases)
    {
        const auto figures = measureLoudness (testCase.audio, testCase.sampleRate);
        EXPECT_EQ (figures.isMeasurable(), testCase.integratedMeasurable) << testCase.description;
        EXPECT_EQ (std::isfinite (figures.integratedLufs), testCase.integratedMeasurable) << testCase.description;
        EXPECT_EQ (std::isfinite (figures.rangeLu), testCase.rangeMeasurable) << testCase.description;
        EXPECT_EQ (std::isfinite (figures.truePeakDbtp), testCase.peaksMeasurable) << testCase.description;
        // A sample peak is always known: -inf only for silence.
        EXPECT_EQ (std::isfinite (figures.samplePeakDbfs), testCase.audio.getMagnitude (0, testCase.audio.getNumSamples()) > 0.0f)
            << testCase.description;
    }
}

// The results must be equal to the last bit, so the meter has to carry its filters and unfinished
// blocks from one add() to the next. A block of 10000 also ends on a short one: 168000 frames are
// 16 blocks and 8000 over.
TEST (Loudness, BlocksOfAnySizeGiveTheFiguresOfTheWhole)
{
    const auto audio = music (3.5);
    const auto whole = measureLoudness (audio, rate);
    // NaN is not equal to itself, so an unmeasurable range would fail every comparison below for
    // the wrong reason.
    ASSERT_TRUE (std::isfinite (whole.rangeLu));

    for (const auto blockSize : { 1, 37, 4096, 10000 })
    {
        LoudnessMeter meter (2, rate);

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
            meter.add (audio, start, juce::jmin (blockSize, audio.getNumSamples() - start));

        const auto blocks = meter.figures();
        EXPECT_EQ (blocks.integratedLufs, whole.integratedLufs) << "block " << blockSize;
        EXPECT_EQ (blocks.rangeLu, whole.rangeLu) << "block " << blockSize;
        EXPECT_EQ (blocks.truePeakDbtp, whole.truePeakDbtp) << "block " << blockSize;
        EXPECT_EQ (blocks.samplePeakDbfs, whole.samplePeakDbfs) << "block " << blockSize;
    }
}

TEST (LoudnessMatch, GainAndWarnings)
{
    constexpr auto unmeasurable = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* description;
        double inputLufs, outputLufs, outputTruePeak, ceiling;
        double expectedGain;
        std::vector<const char*> warnings;
    };

    // The gain is the input's loudness minus the output's: -14 - (-11) = -3 dB. The third case
    // lands at -7 + 6 = -1 dBTP, right on its ceiling, and must not warn. Where either loudness is
    // missing the gain is 0, yet the ceiling is still checked, as +0.7 dBTP shows.
    const Case cases[] {
        { "louder output comes down", -14.0, -11.0, -0.5, 0.0, -3.0, {} },
        { "quieter output goes up", -14.0, -20.0, -7.0, 0.0, 6.0, {} },
        { "up to just the ceiling", -14.0, -20.0, -7.0, -1.0, 6.0, {} },
        { "up past the default ceiling", -10.0, -16.0, -4.5, 0.0, 6.0,
          { "true peak is +1.5 dBTP after a gain of +6.0 dB, 1.5 dB over the ceiling of 0.0 dBTP; it is written as it is, not limited" } },
        { "past a lower ceiling", -14.0, -16.0, -2.5, -1.0, 2.0, { "true peak is -0.5 dBTP", "0.5 dB over the ceiling of -1.0 dBTP" } },
        { "silent input", unmeasurable, -16.0, -3.0, 0.0, 0.0, { "the input's loudness cannot be measured" } },
        { "silent output", -16.0, unmeasurable, -std::numeric_limits<double>::infinity(), 0.0, 0.0,
          { "the output's loudness cannot be measured (silence, or shorter than 400 ms); the output's level is left as rendered (0 dB)" } },
        { "unmeasurable and already over the ceiling", unmeasurable, -9.0, 0.7, 0.0, 0.0,
          { "the input's loudness cannot be measured", "true peak is +0.7 dBTP" } },
    };

    for (const auto& testCase : cases)
    {
        const LoudnessFigures input { testCase.inputLufs, unmeasurable, -1.0, -1.0 };
        const LoudnessFigures output { testCase.outputLufs, unmeasurable, testCase.outputTruePeak, -1.0 };
        auto match = matchLoudness (input, output);

        EXPECT_DOUBLE_EQ (match.gainDecibels, testCase.expectedGain) << testCase.description;
        // For the silent output both sides are minus infinity, which compare as equal.
        EXPECT_DOUBLE_EQ (match.truePeakDbtp, testCase.outputTruePeak + testCase.expectedGain) << testCase.description;
        checkCeiling (match, match.truePeakDbtp, testCase.ceiling);

        const auto allWarnings = match.warnings.joinIntoString ("\n");

        for (const auto* warning : testCase.warnings)
            EXPECT_TRUE (allWarnings.contains (warning)) << testCase.description << ":\n" << allWarnings;

        if (testCase.warnings.empty())
            EXPECT_TRUE (match.warnings.isEmpty()) << testCase.description << ":\n" << allWarnings;
    }
}

TEST (LoudnessMatch, ScaledOutputReadsTheInputsLoudness)
{
    const auto input = music (6.0);

    // Saturated and louder, with a different spectrum: what a driven render does.
    auto output = input;

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            output.setSample (channel, i, std::tanh (4.0f * output.getSample (channel, i)));

    const auto inputFigures = measureLoudness (input, rate);
    const auto match = matchLoudness (inputFigures, measureLoudness (output, rate));
    // Makes sure the saturation raised the loudness enough for the match to have real work to do.
    ASSERT_LT (match.gainDecibels, -3.0);

    output.applyGain (juce::Decibels::decibelsToGain (static_cast<float> (match.gainDecibels)));
    const auto matched = measureLoudness (output, rate);
    EXPECT_NEAR (matched.integratedLufs, inputFigures.integratedLufs, 0.1);
    // A plain gain moves the true peak by its own number of decibels, so the peak predicted before
    // scaling must be the one measured after it.
    EXPECT_NEAR (matched.truePeakDbtp, match.truePeakDbtp, 0.01);
}
