#include "CorvaneMasteringTapeSaturator.h"

#include "ColourDesigns.h"

#include <array>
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

    constexpr auto halfPi = juce::MathConstants<double>::halfPi;

    // (pi/2) sin (theta) / theta as a power series in z = (theta / (pi/2))^2, from the sine's
    // Taylor series: the k-th coefficient is (pi/2) (-(pi/2)^2)^k / (2k + 1)!.
    constexpr std::array<double, 7> makeCurveSeries()
    {
        std::array<double, 7> coefficients {};
        auto term = halfPi;

        for (size_t k = 0; k < coefficients.size(); ++k)
        {
            coefficients[k] = term;
            const auto n = static_cast<double> (2 * k + 2);
            term *= -halfPi * halfPi / (n * (n + 1.0));
        }

        return coefficients;
    }

    constexpr auto curveSeries = makeCurveSeries();

    template <typename SampleType>
    SampleType clampToUnit (SampleType u) noexcept
    {
        return u < SampleType (-1) ? SampleType (-1) : (u > SampleType (1) ? SampleType (1) : u);
    }
}

template <typename SampleType>
CorvaneMastering<SampleType>::CorvaneMastering() = default;

template <typename SampleType>
void CorvaneMastering<SampleType>::prepare (const juce::dsp::ProcessSpec& spec, int maximumBlockLength)
{
    sampleRate = static_cast<SampleType> (spec.sampleRate);
    const ColourDesigns designs (static_cast<double> (sampleRate));

    rChain.reset();
    size_t position = 0;

    for (const auto* design : { &designs.rBell2k, &designs.rBell120, &designs.rBell15k, &designs.rHighPass35, &designs.rShelf10k })
        rChain.setCoefficients (position++, *design);

    // The low cuts take the host's rate as it is, the other designs the rate as a sample value.
    for (auto [chain, cutoff, shelf] : { std::tuple { &sChain, designs.sLowCutHz, &designs.sShelf8k },
                                         std::tuple { &oChain, designs.oLowCutHz, &designs.oShelf8k } })
    {
        chain->reset();
        chain->template filter<0>().setCutoffFrequency (cutoff, spec.sampleRate);
        chain->template filter<1>().setCoefficients (*shelf);
    }

    const auto channels = static_cast<int> (spec.numChannels);
    const auto length = juce::jmax (1, maximumBlockLength);
    dryBuffer.setSize (channels, length);
    wetBuffer.setSize (channels, length);
}

// With p = |y|^(1/4) and theta = y p pi/2, sin (theta) / p is y (pi/2) sin (theta) / theta, and
// theta^2 = (pi/2)^2 |y|^(5/2): so the symmetric curve is y times a power series in z = |y|^(5/2).
// Cut after z^6 it is off by less than 1e-9 for |y| <= 1, which keeps both curves within one ULP
// of the formula evaluated with pow and sin, at the cost of one square root.
template <typename SampleType>
typename CorvaneMastering<SampleType>::CurveValues CorvaneMastering<SampleType>::curve (SampleType y) noexcept
{
    const auto x = static_cast<double> (y);
    const auto magnitude = std::abs (x);
    const auto z = magnitude * magnitude * std::sqrt (magnitude);

    auto series = curveSeries.back();

    for (auto coefficient = std::next (curveSeries.rbegin()); coefficient != curveSeries.rend(); ++coefficient)
        series = series * z + *coefficient;

    const auto symmetric = static_cast<SampleType> (x * series);
    const auto asymmetric = y > SampleType (0) ? static_cast<SampleType> (x * halfPi) : symmetric;
    return { symmetric, asymmetric };
}

template <typename SampleType>
SampleType CorvaneMastering<SampleType>::saturate (SampleType w, SampleType t) noexcept
{
    return curve (clampToUnit (w * dbToGain (SampleType (-4)))).blend (t);
}

template <typename SampleType>
void CorvaneMastering<SampleType>::applyColour (int mode, const juce::dsp::AudioBlock<SampleType>& wet) noexcept
{
    switch (mode)
    {
        case 1: rChain.process (wet); break;
        case 2: sChain.process (wet); break;
        case 3: oChain.process (wet); break;
        default: break;
    }
}

template <typename SampleType>
typename CorvaneMastering<SampleType>::BlockSettings CorvaneMastering<SampleType>::readSettings() const noexcept
{
    const auto driveValue = load (drive);
    const auto wetShare = load (mix) / SampleType (100);
    return { dbToGain (load (input)), dbToGain (driveValue), dbToGain (-driveValue), load (texture) / SampleType (100),
             wetShare, SampleType (1) - wetShare, dbToGain (load (output)), static_cast<int> (load (color)) };
}

template <typename SampleType>
void CorvaneMastering<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context)
{
    const auto& block = context.getOutputBlock();
    const auto settings = readSettings();
    fillDryAndWet (block, settings);
    applyColour (settings.colourMode, juce::dsp::AudioBlock<SampleType> (wetBuffer));
    saturateAndMix (block, settings);
}

template <typename SampleType>
void CorvaneMastering<SampleType>::fillDryAndWet (const juce::dsp::AudioBlock<SampleType>& block, const BlockSettings& blockSettings) noexcept
{
    // A copy the compiler knows no sample store can change.
    const auto settings = blockSettings;
    const auto numChannels = static_cast<int> (block.getNumChannels());
    const auto numSamples = static_cast<int> (block.getNumSamples());

    // Sized at preparation, so these only move the end marker.
    dryBuffer.setSize (numChannels, numSamples, false, false, true);
    wetBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
        auto* dry = dryBuffer.getWritePointer (channel);
        auto* wet = wetBuffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = samples[i] * settings.inputGain;
            dry[i] = v;
            wet[i] = v * settings.driveGain;
        }
    }
}

template <typename SampleType>
void CorvaneMastering<SampleType>::saturateAndMix (const juce::dsp::AudioBlock<SampleType>& block, const BlockSettings& blockSettings) noexcept
{
    const auto settings = blockSettings;
    const auto numChannels = static_cast<int> (block.getNumChannels());
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto preGain = dbToGain (SampleType (-4));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
        const auto* dry = dryBuffer.getReadPointer (channel);
        auto* wet = wetBuffer.getWritePointer (channel);

        // The clamp gets a loop of its own: inside the curve's loop the compiler would blend in double precision.
        for (int i = 0; i < numSamples; ++i)
            wet[i] = clampToUnit (wet[i] * preGain);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto saturated = curve (wet[i]).blend (settings.textureBlend) * settings.driveCompensation;
            samples[i] = (settings.wetShare * saturated + settings.dryShare * dry[i]) * settings.outputGain;
        }
    }
}

template class CorvaneMastering<float>;
