#pragma once

#include "Parameters.h"
#include "lanes/LaneFilterCascade.h"
#include "lanes/LaneLinkwitzRiley.h"
#include "lanes/LanePairedBiquadCascade.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The saturator's whole sound: input gain, drive, a colour filter chain, the texture-blended
// sine curve, drive compensation, dry/wet mix and output gain, processed in place.
template <typename SampleType>
class CorvaneMastering
{
public:
    CorvaneMastering();

    // Designs every filter for spec's rate and clears their memories. maximumBlockLength is the
    // longest block process() will see (the host block times the largest oversampling factor),
    // so the scratch buffers never reallocate on the audio thread.
    void prepare (const juce::dsp::ProcessSpec& spec, int maximumBlockLength);

    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context);

    // What one block runs with, read once from the parameter copies.
    struct BlockSettings
    {
        SampleType inputGain, driveGain, driveCompensation, textureBlend, wetShare, dryShare, outputGain;
        int colourMode;
    };

    // process() is these steps with the colour chain between the last two, on wetBuffer; a caller
    // with colour filters of its own (the tests' JUCE reference) runs them the same way.
    BlockSettings readSettings() const noexcept;
    void fillDryAndWet (const juce::dsp::AudioBlock<SampleType>& block, const BlockSettings& settings) noexcept;
    void saturateAndMix (const juce::dsp::AudioBlock<SampleType>& block, const BlockSettings& settings) noexcept;

    struct CurveValues
    {
        SampleType symmetric, asymmetric;

        // The texture blend t in [0, 1] of the two curves.
        SampleType blend (SampleType t) const noexcept { return asymmetric * t + symmetric * (SampleType (1) - t); }
    };

    // The symmetric and asymmetric curves at a clamped sample y in [-1, 1].
    static CurveValues curve (SampleType y) noexcept;

    // The saturation curve for a wet sample w and a texture blend t in [0, 1].
    static SampleType saturate (SampleType w, SampleType t) noexcept;

    SampleType sampleRate { 44100 };

    // Written by the processor on any thread, read by the audio thread.
    std::atomic<SampleType> input { 0 }, drive { 0 }, texture { 0 }, color { 0 },
                            oversample { 0 }, mix { 0 }, output { 0 };

    const juce::StringArray colorNames = parameterFacts (colorID).choices();
    const juce::StringArray oversampleNames = parameterFacts (oversampleID).choices();

    juce::AudioBuffer<SampleType> dryBuffer, wetBuffer;

private:
    void applyColour (int mode, const juce::dsp::AudioBlock<SampleType>& wet) noexcept;

    // "R": the 2 kHz, 120 Hz and 15 kHz bells, the 35 Hz high-pass and the 10 kHz shelf; "S" and
    // "O": a low cut and an 8 kHz shelf.
    LanePairedBiquadCascade<5> rChain;
    LaneFilterCascade<LaneLinkwitzRileyHighPass, LaneBiquad> sChain, oChain;
};

extern template class CorvaneMastering<float>;
