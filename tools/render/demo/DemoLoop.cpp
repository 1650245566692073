/*
 * Synthesises a short stereo loop by summing voices into one buffer and then scaling the whole to
 * its peak level. synthesiseDemoLoop() walks the bars and takes positions from stepStart(); the
 * voice methods of Loop hand a function of time to add(), which mixes it in. Loop refers to the
 * caller's buffer, which has to be cleared beforehand and outlive it. Snare and hat draw from one
 * noise generator, so the order of the calls is part of the result.
 */
#include "demo/DemoLoop.h"

#include <array>
#include <cmath>
#include <functional>

namespace
{
    constexpr double tempo = 160.0, peakLevel = 0.708; // -3 dBFS, headroom for the drive
    constexpr int bars = 4, stepsPerBar = 16;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    struct Loop
    {
        juce::AudioBuffer<float>& out;
        double rate;
        juce::Random noise { 0x5eed };

        // Rounded from the absolute step, so errors don't build up: at 44.1 kHz a step is 4134.375
        // samples, and steps 1 and 2 start at 4134 and 8269.
        int stepStart (int step) const { return juce::roundToInt (step * 60.0 / tempo / 4.0 * rate); }

        // Calls voice once per sample, in order, which lets a voice keep state such as a phase or
        // a filter between calls. What would run past the buffer's end is cut off, not wrapped to
        // the start.
        void add (int start, int length, float left, float right, const std::function<double (double)>& voice)
        {
            for (int i = 0; i < length && start + i < out.getNumSamples(); ++i)
            {
                const auto value = voice (i / rate);
                out.addSample (0, start + i, static_cast<float> (value) * left);
                out.addSample (1, start + i, static_cast<float> (value) * right);
            }
        }

        void kick (int start)
        {
            // The pitch falls from 140 Hz towards 45 Hz, so the phase is summed sample by sample;
            // multiplying the current frequency by t would bend the sweep.
            double phase = 0.0;
            add (start, juce::roundToInt (0.45 * rate), 0.9f, 0.9f, [&] (double t)
            {
                const auto frequency = 45.0 + 95.0 * std::exp (-t / 0.03);
                phase += twoPi * frequency / rate;
                return std::sin (phase) * std::exp (-t / 0.18);
            });
        }

        void snare (int start)
        {
            double lowPassed = 0.0;
            add (start, juce::roundToInt (0.3 * rate), 0.45f, 0.45f, [&] (double t)
            {
                // Low-passed noise for the rattle, minus its low end for snap, over a short tone.
                const auto white = noise.nextDouble() * 2.0 - 1.0;
                // A one-pole low-pass: the state moves 45 % of the way to the new noise value with
                // each sample, starting from zero at each hit.
                lowPassed += 0.45 * (white - lowPassed);
                const auto rattle = (white - 0.6 * lowPassed) * std::exp (-t / 0.07);
                const auto body = std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.05);
                return 0.6 * rattle + 0.8 * body;
            });
        }

        void hat (int start, float level)
        {
            double previous = 0.0;
            // The left side gets 85 % of the level, which sets the hat slightly to the right.
            add (start, juce::roundToInt (0.06 * rate), level * 0.85f, level, [&] (double t)
            {
                const auto white = noise.nextDouble() * 2.0 - 1.0;
                const auto bright = white - previous; // a first difference keeps only the top
                previous = white;
                return 0.5 * bright * std::exp (-t / 0.012);
            });
        }

        // A sine with a short fade in and out, so notes neither click nor smear.
        void bass (int start, int length, double frequency)
        {
            const auto seconds = length / rate;
            add (start, length, 0.55f, 0.55f, [=] (double t)
            {
                // The smallest of the three wins: a rise over 5 ms, full level, then a fall over
                // the last 20 ms.
                const auto fade = juce::jmin (1.0, t / 0.005, (seconds - t) / 0.02);
                return std::sin (twoPi * frequency * t) * juce::jmax (0.0, fade);
            });
        }

        // A slightly detuned chord: a touch of width and some midrange for the colours to shape.
        void pad (int start, int length, const std::array<double, 3>& frequencies)
        {
            const auto seconds = length / rate;

            for (auto frequency : frequencies)
                for (int side = 0; side < 2; ++side)
                {
                    // 0.3 % down on the left and up on the right: 164.81 Hz becomes about 164.32
                    // and 165.30 Hz. The zero gain for the other side keeps the two apart.
                    const auto detuned = frequency * (side == 0 ? 0.997 : 1.003);
                    add (start, length, side == 0 ? 0.05f : 0.0f, side == 0 ? 0.0f : 0.05f, [=] (double t)
                    {
                        // A bar lasts 1.5 s at this tempo, so the chord rises for 0.3 s, holds for
                        // 0.9 s and falls for 0.3 s.
                        const auto swell = juce::jmin (t / 0.3, 1.0, (seconds - t) / 0.3);
                        return (std::sin (twoPi * detuned * t) + std::sin (3.0 * twoPi * detuned * t) / 9.0) * juce::jmax (0.0, swell);
                    });
                }
        }
    };
}

juce::AudioBuffer<float> synthesiseDemoLoop (double sampleRate)
{
    // Four bars of four beats at 160 BPM are 6 s, or 264600 frames at 44.1 kHz, the same point as
    // stepStart (64).
    const auto length = juce::roundToInt (bars * 4 * 60.0 / tempo * sampleRate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    Loop loop { out, sampleRate };

    // E minor: bass roots E, E, C, D under Em, Em, C, D.
    const double roots[bars] { 41.20, 41.20, 32.70, 36.71 };
    const std::array<double, 3> chords[bars] { { { 164.81, 196.00, 246.94 } }, { { 164.81, 196.00, 246.94 } },
                                                 { { 130.81, 164.81, 196.00 } }, { { 146.83, 185.00, 220.00 } } };

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto first = bar * stepsPerBar;
        // The difference of two rounded starts, so a pad ends exactly where the next bar begins at
        // any sample rate.
        const auto barLength = loop.stepStart (first + stepsPerBar) - loop.stepStart (first);

        for (auto step : { 0, 10 })
            loop.kick (loop.stepStart (first + step));

        for (auto step : { 4, 12 })
            loop.snare (loop.stepStart (first + step));

        // Eighth notes, with the ones between the beats (steps 2, 6, 10 and 14) louder.
        for (int step = 0; step < stepsPerBar; step += 2)
            loop.hat (loop.stepStart (first + step), step % 4 == 2 ? 0.3f : 0.18f);

        // The bass an octave up, where small speakers still play it: root, root, fifth.
        const auto root = roots[bar] * 2.0;
        loop.bass (loop.stepStart (first), loop.stepStart (first + 6) - loop.stepStart (first), root);
        loop.bass (loop.stepStart (first + 6), loop.stepStart (first + 10) - loop.stepStart (first + 6), root);
        loop.bass (loop.stepStart (first + 10), loop.stepStart (first + 16) - loop.stepStart (first + 10), root * 1.5);

        loop.pad (loop.stepStart (first), barLength, chords[bar]);
    }

    // One gain for both channels keeps the balance, and makes the levels above matter only
    // relative to each other. The lower bound avoids a division by zero if the buffer is silent.
    out.applyGain (static_cast<float> (peakLevel) / juce::jmax (1.0e-6f, out.getMagnitude (0, length)));
    return out;
}
