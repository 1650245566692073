#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <utility>

// Moves the audio path from one oversampling choice to another without a click: the path in use
// fades out over a few milliseconds while the new oversampler warms up on the same input, then the
// new path fades in, so neither the new latency nor a cold filter's onset jumps into the output.
// A change during a switch waits for its end.
// Blocks longer than the prepared size are cut into prepared-size slices, as hosts that exceed the
// size they announced must be served; the tests' JUCE reference switches with this too.
class OversamplingSwitch
{
public:
    // The first block after this plays the choice then in force, with no switch from an earlier one.
    void prepare (double sampleRate) noexcept
    {
        fadeLength = juce::jmax (1, juce::roundToInt (fadeSeconds * sampleRate));
        phase = Phase::steady;
        startAtChoiceInForce = true;
    }

    // The audio path, as a caller's: process (slice, choice) runs a slice in place; warmUp (slice,
    // choice) runs the new choice's oversampler alone over a slice's input, leaving the slice as it
    // was; switchTo (choice) is told of a new choice before it plays: at the silent point of a
    // switch, or at the first block after preparation.
    template <typename Process, typename WarmUp, typename SwitchTo>
    void run (const juce::dsp::AudioBlock<float>& block, int maximumLength, int wanted, Process&& process, WarmUp&& warmUp,
              SwitchTo&& switchTo)
    {
        const auto numSamples = block.getNumSamples();

        if (std::exchange (startAtChoiceInForce, false))
        {
            active = wanted;
            switchTo (active);
        }

        for (size_t start = 0; start < numSamples;)
        {
            if (phase == Phase::steady && wanted != active)
                begin (Phase::fadingOut);

            auto length = juce::jmin (static_cast<size_t> (maximumLength), numSamples - start);

            if (phase != Phase::steady)
                length = juce::jmin (length, static_cast<size_t> (fadeLength - faded));

            const auto slice = block.getSubBlock (start, length);

            // The path in use is never warmed: it would see its input twice.
            if (phase == Phase::fadingOut && wanted != active)
                warmUp (slice, wanted);

            process (slice, active);

            if (phase != Phase::steady)
                fade (slice, wanted, switchTo);

            start += length;
        }
    }

private:
    enum class Phase { steady, fadingOut, fadingIn };

    // Long enough to be no click, short enough to be no gap a listener notices.
    static constexpr double fadeSeconds = 0.005;

    void begin (Phase next) noexcept
    {
        phase = next;
        faded = 0;
    }

    template <typename SwitchTo>
    void fade (const juce::dsp::AudioBlock<float>& slice, int wanted, SwitchTo& switchTo)
    {
        const auto length = static_cast<int> (slice.getNumSamples());
        const auto fadingIn = phase == Phase::fadingIn;

        // A raised cosine: it leaves and reaches each end without a bend, and holds what the new
        // path's colour filters do as they take up the new rate close to silence.
        for (int i = 0; i < length; ++i)
        {
            const auto angle = juce::MathConstants<float>::pi * static_cast<float> (faded + i + 1) / static_cast<float> (fadeLength);
            const auto share = 0.5f - 0.5f * std::cos (angle);
            const auto gain = fadingIn ? share : 1.0f - share;

            for (size_t channel = 0; channel < slice.getNumChannels(); ++channel)
                slice.getChannelPointer (channel)[i] *= gain;
        }

        faded += length;

        if (faded < fadeLength)
            return;

        if (fadingIn)
        {
            phase = Phase::steady;
            return;
        }

        active = wanted;
        switchTo (active);
        begin (Phase::fadingIn);
    }

    int fadeLength = 1, faded = 0, active = 0;
    Phase phase = Phase::steady;
    bool startAtChoiceInForce = true;
};
