#include "CorvaneMasteringTapeSaturator.h"

#include "ColourDesigns.h"

#include <array>
#include <cmath>
#include <utility>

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

    // Long enough that a step of a gain becomes a fade, short enough to follow a host's automation.
    constexpr double glideSeconds = 0.02;

    // A colour change crossfades over this; the new chain's memories settle within it.
    constexpr double colourFadeSeconds = 0.01;

    // A block's value for every sample: the one in force, or the glide's sample by sample.
    template <typename SampleType>
    struct Same
    {
        SampleType value;
        SampleType operator[] (int) const noexcept { return value; }
    };

    template <typename SampleType>
    struct EachSample
    {
        const SampleType* values;
        SampleType operator[] (int i) const noexcept { return values[i]; }
    };

    // A new value to glide to; one the multiplicative glide cannot reach from where it stands
    // (zero, below the decibel floor) is taken at once.
    template <typename Glide>
    void glideTo (Glide& glide, double value) noexcept
    {
        if (value > 0.0 && glide.getCurrentValue() > 0.0)
            glide.setTargetValue (value);
        else
            glide.setCurrentAndTargetValue (value);
    }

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
    fadeBuffer.setSize (channels, length);
    glideBuffer.setSize (7, length);

    preparedRate = spec.sampleRate;
    setRateFactor (1);
    startAtValuesInForce = true;
}

template <typename SampleType>
void CorvaneMastering<SampleType>::setRateFactor (int factor)
{
    processingRate = preparedRate * factor;

    for (auto* glide : { &inputGlide, &driveGlide, &outputGlide })
        glide->reset (processingRate, glideSeconds);

    for (auto* glide : { &textureGlide, &mixGlide })
        glide->reset (processingRate, glideSeconds);

    colourFadeLength = juce::jmax (1, juce::roundToInt (colourFadeSeconds * processingRate));
    colourFading = false;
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
void CorvaneMastering<SampleType>::OwnChains::process (int mode, const juce::dsp::AudioBlock<SampleType>& wet) noexcept
{
    switch (mode)
    {
        case 1: engine.rChain.process (wet); break;
        case 2: engine.sChain.process (wet); break;
        case 3: engine.oChain.process (wet); break;
        default: break;
    }
}

template <typename SampleType>
void CorvaneMastering<SampleType>::OwnChains::reset (int mode) noexcept
{
    switch (mode)
    {
        case 1: engine.rChain.reset(); break;
        case 2: engine.sChain.reset(); break;
        case 3: engine.oChain.reset(); break;
        default: break;
    }
}

template <typename SampleType>
void CorvaneMastering<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context)
{
    OwnChains chains { *this };
    process (context.getOutputBlock(), chains);
}

template <typename SampleType>
typename CorvaneMastering<SampleType>::BlockSettings CorvaneMastering<SampleType>::nextSettings (int numSamples) noexcept
{
    const auto driveValue = load (drive);
    const auto wetShare = load (mix) / SampleType (100);
    const BlockSettings inForce { dbToGain (load (input)), dbToGain (driveValue), dbToGain (-driveValue), load (texture) / SampleType (100),
                                  wetShare, SampleType (1) - wetShare, dbToGain (load (output)), static_cast<int> (load (color)), false };

    const std::array<std::pair<GainGlide*, SampleType>, 3> gains { { { &inputGlide, inForce.inputGain },
                                                                     { &driveGlide, inForce.driveGain },
                                                                     { &outputGlide, inForce.outputGain } } };
    const std::array<std::pair<ShareGlide*, SampleType>, 2> shares { { { &textureGlide, inForce.textureBlend },
                                                                       { &mixGlide, inForce.wetShare } } };

    if (std::exchange (startAtValuesInForce, false))
    {
        for (auto [glide, value] : gains)
            glide->setCurrentAndTargetValue (value);

        for (auto [glide, value] : shares)
            glide->setCurrentAndTargetValue (value);

        activeColour = inForce.colourMode;
    }

    for (auto [glide, value] : gains)
        glideTo (*glide, value);

    for (auto [glide, value] : shares)
        glide->setTargetValue (value);

    const auto gliding = inputGlide.isSmoothing() || driveGlide.isSmoothing() || outputGlide.isSmoothing()
                      || textureGlide.isSmoothing() || mixGlide.isSmoothing();

    if (! gliding)
        return inForce;

    // Sized at preparation, so this only moves the end marker.
    glideBuffer.setSize (glideBuffer.getNumChannels(), numSamples, false, false, true);
    auto* const* values = glideBuffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        values[0][i] = static_cast<SampleType> (inputGlide.getNextValue());
        values[1][i] = static_cast<SampleType> (driveGlide.getNextValue());
        values[3][i] = static_cast<SampleType> (textureGlide.getNextValue());
        values[4][i] = static_cast<SampleType> (mixGlide.getNextValue());
        values[6][i] = static_cast<SampleType> (outputGlide.getNextValue());

        // The compensation follows the drive exactly, so a drive glide does not swell the level;
        // once the drive has landed it is the value in force.
        values[2][i] = values[1][i] == inForce.driveGain ? inForce.driveCompensation : SampleType (1) / values[1][i];
        values[5][i] = SampleType (1) - values[4][i];
    }

    auto settings = inForce;
    settings.gliding = true;
    return settings;
}

template <typename SampleType>
typename CorvaneMastering<SampleType>::ColourFade CorvaneMastering<SampleType>::nextColourFade (int mode, int numSamples) noexcept
{
    const auto starts = ! colourFading && mode != activeColour;

    if (starts)
    {
        fadingFromColour = std::exchange (activeColour, mode);
        colourFadeDone = 0;
        colourFading = true;
    }

    if (! colourFading)
        return { activeColour, activeColour, 0, 0, false };

    const ColourFade fade { fadingFromColour, activeColour, juce::jmin (numSamples, colourFadeLength - colourFadeDone), colourFadeDone, starts };
    colourFadeDone += fade.length;
    colourFading = colourFadeDone < colourFadeLength;
    return fade;
}

template <typename SampleType>
void CorvaneMastering<SampleType>::crossfade (const juce::dsp::AudioBlock<SampleType>& outgoing, const juce::dsp::AudioBlock<SampleType>& incoming,
                                             const ColourFade& fade) noexcept
{
    const auto step = SampleType (1) / static_cast<SampleType> (colourFadeLength);

    for (size_t channel = 0; channel < incoming.getNumChannels(); ++channel)
    {
        const auto* from = outgoing.getChannelPointer (channel);
        auto* to = incoming.getChannelPointer (channel);

        // Past the fade's end the new chain plays alone.
        for (int i = 0; i < fade.length; ++i)
        {
            const auto share = static_cast<SampleType> (fade.done + i + 1) * step;
            to[i] = from[i] + share * (to[i] - from[i]);
        }
    }
}

namespace
{
    // Input gain into the block, the dry copy and the driven wet copy.
    template <typename SampleType, typename InputGain, typename DriveGain>
    void fillChannels (const juce::dsp::AudioBlock<SampleType>& block, juce::AudioBuffer<SampleType>& dryBuffer,
                       juce::AudioBuffer<SampleType>& wetBuffer, InputGain inputGain, DriveGain driveGain) noexcept
    {
        const auto numSamples = static_cast<int> (block.getNumSamples());

        for (int channel = 0; channel < static_cast<int> (block.getNumChannels()); ++channel)
        {
            const auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
            auto* dry = dryBuffer.getWritePointer (channel);
            auto* wet = wetBuffer.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto v = samples[i] * inputGain[i];
                dry[i] = v;
                wet[i] = v * driveGain[i];
            }
        }
    }

    template <typename SampleType, typename Blend, typename Compensation, typename Share, typename Gain>
    void mixChannels (const juce::dsp::AudioBlock<SampleType>& block, const juce::AudioBuffer<SampleType>& dryBuffer,
                      juce::AudioBuffer<SampleType>& wetBuffer, Blend textureBlend, Compensation driveCompensation,
                      Share wetShare, Share dryShare, Gain outputGain) noexcept
    {
        const auto numSamples = static_cast<int> (block.getNumSamples());
        const auto preGain = dbToGain (SampleType (-4));

        for (int channel = 0; channel < static_cast<int> (block.getNumChannels()); ++channel)
        {
            auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
            const auto* dry = dryBuffer.getReadPointer (channel);
            auto* wet = wetBuffer.getWritePointer (channel);

            // The clamp gets a loop of its own: inside the curve's loop the compiler would blend in double precision.
            for (int i = 0; i < numSamples; ++i)
                wet[i] = clampToUnit (wet[i] * preGain);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto saturated = CorvaneMastering<SampleType>::curve (wet[i]).blend (textureBlend[i]) * driveCompensation[i];
                samples[i] = (wetShare[i] * saturated + dryShare[i] * dry[i]) * outputGain[i];
            }
        }
    }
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

    if (settings.gliding)
        fillChannels (block, dryBuffer, wetBuffer, EachSample<SampleType> { glideBuffer.getReadPointer (0) },
                      EachSample<SampleType> { glideBuffer.getReadPointer (1) });
    else
        fillChannels (block, dryBuffer, wetBuffer, Same<SampleType> { settings.inputGain }, Same<SampleType> { settings.driveGain });
}

template <typename SampleType>
void CorvaneMastering<SampleType>::saturateAndMix (const juce::dsp::AudioBlock<SampleType>& block, const BlockSettings& blockSettings) noexcept
{
    const auto settings = blockSettings;

    if (settings.gliding)
    {
        const auto each = [this] (int channel) { return EachSample<SampleType> { glideBuffer.getReadPointer (channel) }; };
        mixChannels (block, dryBuffer, wetBuffer, each (3), each (2), each (4), each (5), each (6));
    }
    else
    {
        mixChannels (block, dryBuffer, wetBuffer, Same<SampleType> { settings.textureBlend }, Same<SampleType> { settings.driveCompensation },
                     Same<SampleType> { settings.wetShare }, Same<SampleType> { settings.dryShare }, Same<SampleType> { settings.outputGain });
    }
}

template class CorvaneMastering<float>;
