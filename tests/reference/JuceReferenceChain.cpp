/*
 * Runs the engine's own gain, curve and mix steps with JUCE's colour filters between them.
 * processBlock cuts the buffer into slices, and each one is oversampled if chosen, processed and
 * brought back down. prepare must run first.
 */
#include "JuceReferenceChain.h"

#include "BaselineSaturator.h"
#include "BlockSlices.h"

void JuceReferenceChain::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    for (size_t i = 0; i < oversamplers.size(); ++i)
        oversamplers[i] = BaselineSaturator::makeOversampler (numChannels, static_cast<int> (i) + 1, maximumBlockSize);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maximumBlockSize), static_cast<juce::uint32> (numChannels) };
    constexpr int largestFactor = 16;
    // The engine sees raised blocks, so its buffers need room for the largest factor: 512 samples
    // become 8192 at 16x.
    engine.prepare (spec, largestFactor * maximumBlockSize);
    colourChains.prepare (spec);
    preparedBlockSize = maximumBlockSize;
}

void JuceReferenceChain::processBlock (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const auto block = juce::dsp::AudioBlock<float> (buffer);
    // Limited so that the oversampler index stays within 0 to 3, and read once so that all slices
    // of a call use the same factor.
    const auto choice = juce::jlimit (0, 4, static_cast<int> (engine.oversample.load (std::memory_order_relaxed)));

    forEachSlice (block, preparedBlockSize, [this, choice] (juce::dsp::AudioBlock<float> slice) { processSlice (slice, choice); });
}

void JuceReferenceChain::processSlice (juce::dsp::AudioBlock<float> block, int choice)
{
    const auto process = [this] (const juce::dsp::AudioBlock<float>& samples)
    {
        // One reading serves all three steps, so they agree even if a parameter changes meanwhile.
        const auto settings = engine.readSettings();
        engine.fillDryAndWet (samples, settings);
        // The filters work in place on the engine's wet buffer, after it is filled and before
        // saturateAndMix takes it up.
        colourChains.process (settings.colourMode, juce::dsp::AudioBlock<float> (engine.wetBuffer));
        engine.saturateAndMix (samples, settings);
    };

    if (choice > 0)
    {
        auto& oversampler = *oversamplers[static_cast<size_t> (choice - 1)];
        process (oversampler.processSamplesUp (block));
        oversampler.processSamplesDown (block);
    }
    else
    {
        process (block);
    }
}
