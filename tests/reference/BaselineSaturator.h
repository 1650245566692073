#pragma once

#include "CorvaneMasteringTapeSaturator.h"
#include "JuceColourChains.h"

#include <array>
#include <memory>

// The saturator's chain written the plain way, inside the same oversamplers as the plug-in: a wet
// buffer from the heap on every call, one pass per step, and the curve through double pow and sin
// per sample. The benchmark measures the engine against it and the accuracy tests hold the engine
// to it, so it stays as simple as the arithmetic allows.
class BaselineSaturator
{
public:
    using CurveValues = CorvaneMastering<float>::CurveValues;

    // The symmetric and asymmetric curves at a clamped sample y in [-1, 1].
    static CurveValues curve (float y);

    // Their texture blend, t in [0, 1].
    static float blend (CurveValues values, float t);

    // The whole curve for a wet sample w: pre-gain, clamp, curves and blend.
    static float saturate (float w, float t);

    // An oversampler as the plug-in builds it, with the given number of 2x stages.
    static std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int stages, int maximumBlockSize);

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    // Runs the chain on the buffer in place, oversampled by the choice held in engine.oversample.
    void processBlock (juce::AudioBuffer<float>& buffer);

    // Only the parameter copies and the dry buffer of this engine are used, never its process().
    CorvaneMastering<float> engine;

private:
    void processChain (juce::dsp::AudioBlock<float> block);

    JuceColourChains colourChains;

    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> oversamplers;
};
