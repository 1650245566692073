/*
 * Runs a buffer in place through the engine with JUCE's colour filters, at the host's rate or
 * inside one of four oversamplers. OversamplingSwitch gets the buffer and the current choice, and
 * calls back to process a slice, warm an oversampler up or set the engine's rate factor. prepare()
 * must come first, as it makes the oversamplers and sizes the buffers.
 */
#include "JuceReferenceChain.h"

#include "BaselineSaturator.h"

void JuceReferenceChain::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    // Index i holds i + 1 doubling stages, so choice 3 (8x) is found at index 2.
    for (size_t i = 0; i < oversamplers.size(); ++i)
        oversamplers[i] = BaselineSaturator::makeOversampler (numChannels, static_cast<int> (i) + 1, maximumBlockSize);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maximumBlockSize), static_cast<juce::uint32> (numChannels) };
    // Four stages give 2^4 = 16, so a block of 512 can grow to 8192 samples in the engine.
    constexpr int largestFactor = 16;
    engine.prepare (spec, largestFactor * maximumBlockSize);
    colourChains.prepare (spec);
    preparedBlockSize = maximumBlockSize;
    oversamplingSwitch.prepare (sampleRate);
    warmUpBuffer.setSize (numChannels, maximumBlockSize);
}

int JuceReferenceChain::currentChoice() const
{
    // The clamp keeps choice - 1 within the four oversamplers.
    return juce::jlimit (0, 4, static_cast<int> (engine.oversample.load (std::memory_order_relaxed)));
}

void JuceReferenceChain::processBlock (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    oversamplingSwitch.run (
        juce::dsp::AudioBlock<float> (buffer), preparedBlockSize, currentChoice(),
        [this] (juce::dsp::AudioBlock<float> slice, int choice) { processSlice (slice, choice); },
        [this] (juce::dsp::AudioBlock<float> slice, int choice)
        {
            if (choice > 0)
            {
                // Both directions run so that both sets of filter memories fill; the result goes
                // to scratch and the slice stays unchanged.
                auto& oversampler = *oversamplers[static_cast<size_t> (choice - 1)];
                oversampler.processSamplesUp (slice);
                auto scratch = juce::dsp::AudioBlock<float> (warmUpBuffer).getSubsetChannelBlock (0, slice.getNumChannels())
                                                                          .getSubBlock (0, slice.getNumSamples());
                oversampler.processSamplesDown (scratch);
            }
        },
        [this] (int choice) { engine.setRateFactor (1 << choice); });
}

void JuceReferenceChain::processSlice (juce::dsp::AudioBlock<float> block, int choice)
{
    const auto process = [this] (const juce::dsp::AudioBlock<float>& samples) { engine.process (samples, colourChains); };

    if (choice > 0)
    {
        auto& oversampler = *oversamplers[static_cast<size_t> (choice - 1)];
        // The engine works on the oversampler's own buffer, which processSamplesDown() then reads,
        // so this order is fixed.
        process (oversampler.processSamplesUp (block));
        oversampler.processSamplesDown (block);
    }
    else
    {
        process (block);
    }
}
