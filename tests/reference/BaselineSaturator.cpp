/*
 * Computes the saturator's output step by step: input gain, drive, colour filters, curve, drive
 * taken out, mix with the dry signal, output gain. processBlock picks an oversampler by the
 * engine's choice and hands the raised block to processChain, which reads its settings from the
 * engine's atomics. prepare must run first, since the oversamplers are null until then.
 */
#include "BaselineSaturator.h"

#include <cmath>

namespace
{
    float dbToGain (float decibels) { return juce::Decibels::decibelsToGain (decibels); }
    // Relaxed order is enough for single values, but nothing ties them together: settings changed
    // during a block may take effect partway down the chain.
    float load (const std::atomic<float>& value) { return value.load (std::memory_order_relaxed); }
}

// With p = |y|^(1/4), the symmetric curve is sin(y * p * pi/2) / p. For positive y the asymmetric
// one leaves out the sine and comes to y * pi/2; otherwise the two are equal. At y = 1 they give 1
// and about 1.571, at y = -1 both give -1.
BaselineSaturator::CurveValues BaselineSaturator::curve (float y)
{
    constexpr auto pi = juce::MathConstants<double>::pi;
    const auto p = std::pow (std::abs (static_cast<double> (y)), 0.25);

    // Zero would lead to 0/0 below. Written as a negation, the test also catches NaN, which is
    // handed back as it came.
    if (! (p > 0.0))
        return { y, y };

    const auto theta = static_cast<double> (y) * p * pi * 0.5;
    const auto symmetric = static_cast<float> (std::sin (theta) / p);
    return { symmetric, y > 0.0f ? static_cast<float> (theta / p) : symmetric };
}

float BaselineSaturator::blend (CurveValues values, float t)
{
    return values.asymmetric * t + values.symmetric * (1.0f - t);
}

// -4 dB is a factor of about 0.631, so w = 2 becomes 1.262 and is clamped to 1; with t = 0.5 the
// result is about 1.285. The output can therefore exceed 1 on the positive side.
float BaselineSaturator::saturate (float w, float t)
{
    const auto u = dbToGain (-4.0f) * w;
    return blend (curve (u < -1.0f ? -1.0f : (u > 1.0f ? 1.0f : u)), t);
}

std::unique_ptr<juce::dsp::Oversampling<float>> BaselineSaturator::makeOversampler (int numChannels, int stages, int maximumBlockSize)
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (static_cast<size_t> (numChannels), static_cast<size_t> (stages),
                                                                           juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                           true, false);
    oversampler->initProcessing (static_cast<size_t> (maximumBlockSize));
    // Adds the fraction of a sample needed to make the total latency a whole number.
    oversampler->setUsingIntegerLatency (true);
    return oversampler;
}

void BaselineSaturator::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    // Slot i has i + 1 stages, so the slots run at 2x, 4x, 8x and 16x, and choice 1 to 4 maps to
    // slot choice - 1.
    for (size_t i = 0; i < oversamplers.size(); ++i)
        oversamplers[i] = makeOversampler (numChannels, static_cast<int> (i) + 1, maximumBlockSize);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maximumBlockSize), static_cast<juce::uint32> (numChannels) };
    engine.prepare (spec, maximumBlockSize);
    colourChains.prepare (spec);
}

void BaselineSaturator::processBlock (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    juce::dsp::AudioBlock<float> block (buffer);
    const auto choice = static_cast<int> (load (engine.oversample));

    if (choice >= 1 && choice <= 4)
    {
        auto& oversampler = *oversamplers[static_cast<size_t> (choice - 1)];
        // The raised block lies in the oversampler's own memory. processSamplesDown reads it from
        // there, so the chain must work in place between the two calls.
        processChain (oversampler.processSamplesUp (block));
        oversampler.processSamplesDown (block);
    }
    else
    {
        processChain (block);
    }
}

void BaselineSaturator::processChain (juce::dsp::AudioBlock<float> block)
{
    const auto numChannels = static_cast<int> (block.getNumChannels());
    const auto numSamples = static_cast<int> (block.getNumSamples());

    auto& dry = engine.dryBuffer;
    // Sized to the raised block, not the prepared one: 512 samples at 16x need 8192.
    dry.setSize (numChannels, numSamples);
    dry.clear();
    juce::AudioBuffer<float> wet (numChannels, numSamples);
    wet.clear();

    const auto inputGain = dbToGain (load (engine.input));

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The dry copy is taken after the input gain, so that gain is heard at any mix
            // setting, while drive reaches the wet path alone.
            const auto v = block.getSample (c, i) * inputGain;
            block.setSample (c, i, v);
            dry.setSample (c, i, v);
            wet.setSample (c, i, v);
        }
    }

    wet.applyGain (dbToGain (load (engine.drive)));

    colourChains.process (static_cast<int> (load (engine.color)), juce::dsp::AudioBlock<float> (wet));

    const auto textureBlend = load (engine.texture) / 100.0f;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            wet.setSample (c, i, saturate (wet.getSample (c, i), textureBlend));

    // Undoes the drive gain, so drive sets how far the signal goes into the curve: +14 dB before
    // it, -14 dB after.
    wet.applyGain (dbToGain (-load (engine.drive)));

    const auto wetShare = load (engine.mix) / 100.0f;

    // A mix of 85 gives 0.85 wet plus 0.15 dry.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (c, i, wetShare * wet.getSample (c, i) + (1.0f - wetShare) * dry.getSample (c, i));

    block.multiplyBy (dbToGain (load (engine.output)));
}
