#pragma once

#include "CorvaneMasteringTapeSaturator.h"
#include "JuceColourChains.h"
#include "OversamplingSwitch.h"

#include <array>
#include <memory>

// The processor's audio path built from JUCE's classes, as it was before the lane kernels: JUCE's
// colour filters inside the engine and juce::dsp::Oversampling around it, prepared, sliced (by the
// processor's own OversamplingSwitch) and switched as HalvekAudioProcessor does. The identity tests hold
// the plug-in to it sample for sample and the benchmark keeps it as a row.
class JuceReferenceChain
{
public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    // Runs the buffer in place, oversampled by the choice held in engine.oversample.
    void processBlock (juce::AudioBuffer<float>& buffer);

    // Only its parameter copies and its buffers are used, never its own colour filters.
    CorvaneMastering<float> engine;

private:
    void processSlice (juce::dsp::AudioBlock<float> block, int choice);
    int currentChoice() const;

    JuceColourChains colourChains;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> oversamplers;
    OversamplingSwitch oversamplingSwitch;
    juce::AudioBuffer<float> warmUpBuffer;
    int preparedBlockSize = 0;
};
