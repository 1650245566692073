// The meter against libebur128 in exact mode, the library it reproduces: every figure must have
// the library's bits, on signals that reach each corner of its arithmetic; and its true peak against
// an oversampled reconstruction of its own.
#include "loudness/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
    using Signal = std::function<float (int channel, int index, double sampleRate)>;

    // The figures as the renderer read them off libebur128 before it had kernels of its own; mono
    // as dual mono unless countedOnce, the library's default (and loudgain's and ffmpeg's).
    LoudnessFigures libraryFigures (const juce::AudioBuffer<float>& audio, double sampleRate, bool countedOnce = false)
    {
        const auto numChannels = audio.getNumChannels();
        auto* state = ebur128_init ((unsigned int) numChannels, (unsigned long) std::lround (sampleRate),
                                    EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);

        if (numChannels == 1 && ! countedOnce)
            ebur128_set_channel (state, 0, EBUR128_DUAL_MONO);

        std::vector<float> interleaved ((size_t) (audio.getNumSamples() * numChannels));

        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < numChannels; ++channel)
                interleaved[(size_t) (i * numChannels + channel)] = audio.getSample (channel, i);

        // Uneven pieces, as a renderer's blocks come.
        for (size_t done = 0, piece = 1000; done < (size_t) audio.getNumSamples(); done += piece, piece = piece * 3 % 7919 + 1)
            ebur128_add_frames_float (state, interleaved.data() + done * (size_t) numChannels,
                                      std::min (piece, (size_t) audio.getNumSamples() - done));

        const auto decibels = [] (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -HUGE_VAL; };
        LoudnessFigures figures {};
        ebur128_loudness_global (state, &figures.integratedLufs);
        ebur128_loudness_range (state, &figures.rangeLu);
        double truePeak = 0.0, samplePeak = 0.0;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            double peak = 0.0;
            ebur128_true_peak (state, (unsigned int) channel, &peak);
            truePeak = std::max (truePeak, peak);
            ebur128_sample_peak (state, (unsigned int) channel, &peak);
            samplePeak = std::max (samplePeak, peak);
        }

        figures.truePeakDbtp = decibels (truePeak);
        figures.samplePeakDbfs = decibels (samplePeak);
        ebur128_destroy (&state);
        return figures;
    }

    juce::AudioBuffer<float> render (const Signal& signal, int numChannels, double seconds, double sampleRate)
    {
        juce::AudioBuffer<float> audio (numChannels, juce::roundToInt (seconds * sampleRate));

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (channel, i, signal (channel, i, sampleRate));

        return audio;
    }

    float sine (double frequency, double amplitude, int index, double sampleRate, double phase = 0.0)
    {
        return (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * index / sampleRate + phase));
    }

    // Paul Kellett's economy pink filter over white noise; a different seed per channel.
    Signal pinkNoise (double amplitude)
    {
        return [amplitude] (int channel, int index, double)
        {
            thread_local juce::Random random;
            thread_local double b0, b1, b2;

            if (index == 0)
            {
                random.setSeed (17 + channel);
                b0 = b1 = b2 = 0.0;
            }

            const auto white = random.nextDouble() * 2.0 - 1.0;
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            return (float) (amplitude * (b0 + b1 + b2 + white * 0.1848));
        };
    }

    struct Case
    {
        const char* description;
        Signal signal;
        int numChannels;
        double seconds, sampleRate;
        // How far the library's true peak may read below a 16x reconstruction: 0.05 dB unless its
        // short interpolation filter (12 taps a phase, none at 192 kHz) misses the overshoots of
        // high frequencies and edges, which it then underestimates by up to this much.
        double truePeakShortfall = 0.05;
    };

    const Case cases[] {
        { "pink noise, stereo", pinkNoise (0.1), 2, 7.3, 48000.0, 0.15 },
        { "pink noise, mono (dual mono)", pinkNoise (0.1), 1, 7.3, 48000.0, 0.15 },
        { "pink noise at 44.1 kHz", pinkNoise (0.1), 2, 6.1, 44100.0, 0.15 },
        { "pink noise at 96 kHz (2x true peak)", pinkNoise (0.1), 2, 4.2, 96000.0, 0.1 },
        { "pink noise at 192 kHz (no oversampling)", pinkNoise (0.1), 2, 3.5, 192000.0, 0.12 },
        // 100 ms rounds down here, so the library's 3 s ring holds 31 of them.
        { "pink noise at 8001 Hz", pinkNoise (0.1), 2, 9.0, 8001.0 },
        { "near-Nyquist sine, 23.9 kHz", [] (int, int i, double rate) { return sine (23900.0, 0.5, i, rate); }, 2, 4.0, 48000.0 },
        { "near-Nyquist sines, 21 and 22.5 kHz", [] (int c, int i, double rate) { return sine (21000.0 + 1500.0 * c, 0.7, i, rate, 0.3); }, 2, 4.0, 48000.0, 0.7 },
        { "inter-sample over: fs/4 at full scale, 45 degrees off its crests",
          [] (int, int i, double rate) { return sine (rate / 4.0, 1.0, i, rate, juce::MathConstants<double>::pi / 4.0); }, 2, 3.2, 48000.0 },
        { "inter-sample over: 11 kHz at full scale", [] (int c, int i, double rate) { return sine (11000.0, 1.0, i, rate, 0.7 * c); }, 2, 3.2, 44100.0, 0.12 },
        { "DC steps", [] (int c, int i, double rate) { return (float) ((i / (int) (0.7 * rate)) % 3 - 1) * (c == 0 ? 0.5f : -0.25f); }, 2, 8.0, 48000.0, 0.15 },
        // A loud burst, then silence: the filter's tail decays through the denormal range.
        { "a burst, then digital silence",
          [] (int c, int i, double rate) { return i < rate ? sine (440.0 + c, 0.8, i, rate) : 0.0f; }, 2, 6.0, 48000.0 },
        { "silence", [] (int, int, double) { return 0.0f; }, 2, 4.0, 48000.0 },
        { "under the absolute gate", [] (int, int i, double rate) { return sine (1000.0, 1.0e-4, i, rate); }, 1, 4.0, 48000.0 },
        { "levels across the relative gates", [] (int, int i, double rate)
          { return sine (997.0, std::pow (10.0, -((i / (int) (1.3 * rate)) % 4) * 0.6), i, rate); }, 2, 9.0, 48000.0 },
    };
}

TEST (LoudnessReference, EveryFigureIsTheLibrarysToTheBit)
{
    for (const auto& testCase : cases)
    {
        const auto audio = render (testCase.signal, testCase.numChannels, testCase.seconds, testCase.sampleRate);
        const auto expected = libraryFigures (audio, testCase.sampleRate);

        // Uneven blocks as well: where a chunk ends must not matter.
        LoudnessMeter meter (testCase.numChannels, testCase.sampleRate);

        for (int done = 0, block = 1; done < audio.getNumSamples(); done += block, block = block * 5 % 9973 + 3)
            meter.add (audio, done, std::min (block, audio.getNumSamples() - done));

        const auto measured = meter.figures();

        // Unmeasurable figures are NaN here where the library gives -inf or 0.
        if (std::isfinite (expected.integratedLufs))
            EXPECT_EQ (measured.integratedLufs, expected.integratedLufs) << testCase.description;
        else
            EXPECT_FALSE (measured.isMeasurable()) << testCase.description;

        if (measured.isMeasurable())
            EXPECT_EQ (measured.rangeLu, expected.rangeLu) << testCase.description;

        EXPECT_EQ (measured.truePeakDbtp, expected.truePeakDbtp) << testCase.description;
        EXPECT_EQ (measured.samplePeakDbfs, expected.samplePeakDbfs) << testCase.description;
    }
}

namespace
{
    // The true peak of a reconstruction that owes nothing to the library's filter: 16x, each
    // value a 64-tap Blackman-Harris-windowed sinc (its stopband is 92 dB down) summed in double,
    // and the samples themselves. The audio is taken as silent before and after.
    double referenceTruePeakDbtp (const juce::AudioBuffer<float>& audio)
    {
        constexpr int factor = 16, halfTaps = 64;
        const auto pi = juce::MathConstants<double>::pi;
        std::vector<std::array<double, 2 * halfTaps>> phases (factor);

        for (int phase = 1; phase < factor; ++phase)
        {
            for (int k = 0; k < 2 * halfTaps; ++k)
            {
                // The value at phase / factor after sample n draws on sample n + k - halfTaps + 1.
                const auto t = (double) phase / factor - (k - halfTaps + 1);
                const auto w = 2.0 * pi * (t + halfTaps) / (2.0 * halfTaps);
                const auto window = 0.35875 - 0.48829 * std::cos (w) + 0.14128 * std::cos (2.0 * w) - 0.01168 * std::cos (3.0 * w);
                phases[(size_t) phase][(size_t) k] = window * std::sin (pi * t) / (pi * t);
            }
        }

        double peak = 0.0;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto* samples = audio.getReadPointer (channel);
            const auto length = audio.getNumSamples();

            for (int n = -halfTaps; n < length + halfTaps; ++n)
            {
                if (n >= 0 && n < length)
                    peak = std::max (peak, (double) std::abs (samples[n]));

                for (int phase = 1; phase < factor; ++phase)
                {
                    double sum = 0.0;

                    for (int k = 0; k < 2 * halfTaps; ++k)
                        if (const auto index = n + k - halfTaps + 1; index >= 0 && index < length)
                            sum += samples[index] * phases[(size_t) phase][(size_t) k];

                    peak = std::max (peak, std::abs (sum));
                }
            }
        }

        return peak > 0.0 ? 20.0 * std::log10 (peak) : -HUGE_VAL;
    }
}

// Measured with this reference: within 0.05 dB on near-Nyquist 23.9 kHz, fs/4 over, burst,
// gates and 8001 Hz pink noise; below it by 0.115 dB (pink noise), 0.072 (96 kHz), 0.090
// (192 kHz), 0.635 (21 and 22.5 kHz sines, mostly their onset), 0.091 (11 kHz over) and 0.111
// (DC steps); never above it by more than 0.015 dB.
// What --help and the README say of mono: it reads 10 log10 2 = 3.01 LU over a meter that counts the
// one channel once.
TEST (LoudnessReference, MonoReadsThreeLuOverTheLibrarysDefault)
{
    const auto audio = render (pinkNoise (0.1), 1, 7.3, 48000.0);
    const auto countedOnce = libraryFigures (audio, 48000.0, true);
    EXPECT_NEAR (measureLoudness (audio, 48000.0).integratedLufs - countedOnce.integratedLufs, 10.0 * std::log10 (2.0), 1e-9);
    EXPECT_STREQ (channelWeighting (1), "dual mono");
}

TEST (LoudnessReference, TruePeakAgainst16xOversampling)
{
    for (const auto& testCase : cases)
    {
        // 1.5 s hold every kind of peak the signals have, and keep the long reference quick.
        const auto audio = render (testCase.signal, testCase.numChannels, std::min (testCase.seconds, 1.5), testCase.sampleRate);
        const auto measured = measureLoudness (audio, testCase.sampleRate).truePeakDbtp;
        const auto reference = referenceTruePeakDbtp (audio);

        if (! std::isfinite (reference))
        {
            EXPECT_EQ (measured, reference) << testCase.description;
            continue;
        }

        EXPECT_LE (measured, reference + 0.05) << testCase.description;
        EXPECT_GE (measured, reference - testCase.truePeakShortfall) << testCase.description;
    }
}
