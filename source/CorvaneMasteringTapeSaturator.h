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

    // The rate process() runs at, as a multiple of the prepared rate (the oversampling factor).
    // A change lands every glide and colour fade on its target at once: the processor changes it
    // only while its output is faded out.
    void setRateFactor (int factor);

    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context);

    // process() with colour chains of the caller's (the tests' JUCE reference): anything with
    // process (mode, block) and reset (mode).
    template <typename Chains>
    void process (const juce::dsp::AudioBlock<SampleType>& block, Chains& chains) noexcept
    {
        const auto settings = nextSettings (static_cast<int> (block.getNumSamples()));
        fillDryAndWet (block, settings);
        const auto wet = juce::dsp::AudioBlock<SampleType> (wetBuffer);

        if (const auto fade = nextColourFade (settings.colourMode, static_cast<int> (wet.getNumSamples())); fade.length > 0)
        {
            if (fade.starts)
                chains.reset (fade.to);

            const auto outgoing = juce::dsp::AudioBlock<SampleType> (fadeBuffer).getSubsetChannelBlock (0, wet.getNumChannels())
                                                                                .getSubBlock (0, wet.getNumSamples());
            outgoing.copyFrom (wet);
            chains.process (fade.from, outgoing);
            chains.process (fade.to, wet);
            crossfade (outgoing, wet, fade);
        }
        else
        {
            chains.process (settings.colourMode, wet);
        }

        saturateAndMix (block, settings);
    }

    // What one block runs with: the values in force, or per-sample glides toward them in glideBuffer.
    struct BlockSettings
    {
        SampleType inputGain, driveGain, driveCompensation, textureBlend, wetShare, dryShare, outputGain;
        int colourMode;
        bool gliding;
    };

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
    // The engine's own chains as process() takes them.
    struct OwnChains
    {
        CorvaneMastering& engine;
        void process (int mode, const juce::dsp::AudioBlock<SampleType>& wet) noexcept;
        void reset (int mode) noexcept;
    };

    // A colour change fades from the old chain's output to the new one's, the new one started from
    // cleared memories; a change during a fade waits for its end.
    struct ColourFade
    {
        int from, to, length, done;
        bool starts;
    };

    BlockSettings nextSettings (int numSamples) noexcept;
    ColourFade nextColourFade (int mode, int numSamples) noexcept;
    void crossfade (const juce::dsp::AudioBlock<SampleType>& outgoing, const juce::dsp::AudioBlock<SampleType>& incoming,
                    const ColourFade& fade) noexcept;
    void fillDryAndWet (const juce::dsp::AudioBlock<SampleType>& block, const BlockSettings& settings) noexcept;
    void saturateAndMix (const juce::dsp::AudioBlock<SampleType>& block, const BlockSettings& settings) noexcept;

    // Gains glide linearly in decibels, texture and mix linearly, each over glideSeconds; in double
    // precision, so a glide of 30,000 steps at 16x still lands where it aims.
    using GainGlide = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative>;
    using ShareGlide = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;
    GainGlide inputGlide, driveGlide, outputGlide;
    ShareGlide textureGlide, mixGlide;

    double preparedRate = 44100.0, processingRate = 44100.0;
    bool startAtValuesInForce = true;
    int activeColour = 0, fadingFromColour = 0, colourFadeLength = 1, colourFadeDone = 0;
    bool colourFading = false;

    // Channels: input gain, drive gain, drive compensation, texture blend, wet share, dry share, output gain.
    juce::AudioBuffer<SampleType> glideBuffer;
    juce::AudioBuffer<SampleType> fadeBuffer;

    // "R": the 2 kHz, 120 Hz and 15 kHz bells, the 35 Hz high-pass and the 10 kHz shelf; "S" and
    // "O": a low cut and an 8 kHz shelf.
    LanePairedBiquadCascade<5> rChain;
    LaneFilterCascade<LaneLinkwitzRileyHighPass, LaneBiquad> sChain, oChain;
};

extern template class CorvaneMastering<float>;
