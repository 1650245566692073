#include "CorvaneMasteringTapeSaturator.h"

#include <cmath>

namespace
{
    template <typename SampleType>
    SampleType dbToGain (SampleType decibels) noexcept
    {
        return juce::Decibels::decibelsToGain (decibels);
    }

    template <typename SampleType>
    SampleType load (const std::atomic<SampleType>& value) noexcept
    {
        return value.load (std::memory_order_relaxed);
    }
}

template <typename SampleType>
CorvaneMastering<SampleType>::CorvaneMastering() = default;

template <typename SampleType>
void CorvaneMastering<SampleType>::prepare (const juce::dsp::ProcessSpec& spec, int maximumBlockLength)
{
    using Coefficients = juce::dsp::IIR::Coefficients<SampleType>;

    sampleRate = static_cast<SampleType> (spec.sampleRate);
    const auto fs = static_cast<double> (sampleRate);

    // A design at or above half the sample rate is unstable and fills the audio with NaN; at rates
    // below about 30 kHz the highest bands move just under that limit instead.
    const auto designable = [fs] (double frequency) { return static_cast<SampleType> (std::min (frequency, 0.49 * fs)); };

    for (auto* set : { &rBell2k, &rBell120, &rBell15k, &rShelf10k, &sShelf8k, &oShelf8k, &rHighPass35 })
    {
        set->reset();
        set->prepare (spec);
    }

    for (auto* lowCut : { &sLowCut25, &oLowCut30 })
    {
        lowCut->reset();
        lowCut->prepare (spec);
        lowCut->setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    }

    *rBell2k.state = *Coefficients::makePeakFilter (fs, designable (2000), SampleType (0.35), dbToGain (SampleType (0.2)));
    *rBell120.state = *Coefficients::makePeakFilter (fs, designable (120), SampleType (1.1), dbToGain (SampleType (-0.2)));
    *rBell15k.state = *Coefficients::makePeakFilter (fs, designable (15000), SampleType (0.8), dbToGain (SampleType (0.5)));
    *rShelf10k.state = *Coefficients::makeHighShelf (fs, designable (10000), SampleType (0.707), dbToGain (SampleType (-1)));
    *rHighPass35.state = *Coefficients::makeHighPass (fs, designable (35), SampleType (0.85));
    sLowCut25.setCutoffFrequency (25);
    *sShelf8k.state = *Coefficients::makeHighShelf (fs, designable (8000), SampleType (0.4), dbToGain (SampleType (-2)));
    oLowCut30.setCutoffFrequency (30);
    *oShelf8k.state = *Coefficients::makeHighShelf (fs, designable (8000), SampleType (0.4), dbToGain (SampleType (-4)));

    const auto channels = static_cast<int> (spec.numChannels);
    const auto length = juce::jmax (1, maximumBlockLength);
    dryBuffer.setSize (channels, length);
    wetBuffer.setSize (channels, length);
}

template <typename SampleType>
SampleType CorvaneMastering<SampleType>::saturate (SampleType w, SampleType t) noexcept
{
    static const auto preGain = dbToGain (SampleType (-4));
    constexpr auto pi = juce::MathConstants<double>::pi;

    const auto u = w * preGain;
    const auto y = u < SampleType (-1) ? SampleType (-1) : (u > SampleType (1) ? SampleType (1) : u);
    const auto p = std::pow (std::abs (static_cast<double> (y)), 0.25);

    auto symmetric = y, asymmetric = y;

    if (p > 0.0)
    {
        const auto theta = static_cast<double> (y) * p * pi * 0.5;
        symmetric = static_cast<SampleType> (std::sin (theta) / p);
        asymmetric = y > SampleType (0) ? static_cast<SampleType> (theta / p) : symmetric;
    }

    return asymmetric * t + symmetric * (SampleType (1) - t);
}

template <typename SampleType>
void CorvaneMastering<SampleType>::applyColour (int mode, juce::dsp::AudioBlock<SampleType> wet)
{
    const juce::dsp::ProcessContextReplacing<SampleType> context (wet);

    switch (mode)
    {
        case 1:
            rBell2k.process (context);
            rBell120.process (context);
            rBell15k.process (context);
            rHighPass35.process (context);
            rShelf10k.process (context);
            break;
        case 2:
            sLowCut25.process (context);
            sShelf8k.process (context);
            break;
        case 3:
            oLowCut30.process (context);
            oShelf8k.process (context);
            break;
        default:
            break;
    }
}

template <typename SampleType>
void CorvaneMastering<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context)
{
    auto& block = context.getOutputBlock();
    const auto numChannels = static_cast<int> (block.getNumChannels());
    const auto numSamples = static_cast<int> (block.getNumSamples());

    // Sized at preparation, so these only move the end marker.
    dryBuffer.setSize (numChannels, numSamples, false, false, true);
    wetBuffer.setSize (numChannels, numSamples, false, false, true);

    const auto inputGain = dbToGain (load (input));
    const auto driveValue = load (drive);
    const auto driveGain = dbToGain (driveValue);
    const auto driveCompensation = dbToGain (-driveValue);
    const auto textureBlend = load (texture) / SampleType (100);
    const auto wetShare = load (mix) / SampleType (100);
    const auto dryShare = SampleType (1) - wetShare;
    const auto outputGain = dbToGain (load (output));
    const auto colourMode = static_cast<int> (load (color));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
        auto* dry = dryBuffer.getWritePointer (channel);
        auto* wet = wetBuffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = samples[i] * inputGain;
            samples[i] = v;
            dry[i] = v;
            wet[i] = v * driveGain;
        }
    }

    applyColour (colourMode, juce::dsp::AudioBlock<SampleType> (wetBuffer));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
        const auto* dry = dryBuffer.getReadPointer (channel);
        const auto* wet = wetBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto saturated = saturate (wet[i], textureBlend) * driveCompensation;
            samples[i] = (wetShare * saturated + dryShare * dry[i]) * outputGain;
        }
    }
}

template class CorvaneMastering<float>;
