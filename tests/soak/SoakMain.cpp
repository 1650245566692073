// Long-running check of the real processor: random settings every block, including oversampling and
// colour switches, on noisy programme material. Fails on NaN, Inf, subnormal output or a peak above
// what the gains and the curve allow; prints a hash so two runs with one seed can be compared.

#include "Parameters.h"
#include "PluginProcessor.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlock = 512;
    constexpr float inputPeak = 1.0f;

    // Largest factors by which the oversampler's filters can raise a peak: the worst-case (L1) gains of
    // the interpolator, taken per output phase, and of the decimator, over its full-rate impulse response.
    struct OversamplerGain
    {
        float up = 1.0f, down = 1.0f;
    };

    OversamplerGain measureOversamplerGain (int factorExponent)
    {
        if (factorExponent == 0)
            return {};

        constexpr int blocksToSettle = 64;
        const auto factor = 1 << factorExponent;
        juce::dsp::Oversampling<float> oversampler (1, (size_t) factorExponent, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        oversampler.initProcessing (maxBlock);
        oversampler.setUsingIntegerLatency (true);
        juce::AudioBuffer<float> buffer (1, maxBlock);

        std::vector<double> perPhase ((size_t) factor);
        for (int block = 0; block < blocksToSettle; ++block)
        {
            buffer.clear();
            buffer.setSample (0, 0, block == 0 ? 1.0f : 0.0f);
            juce::dsp::AudioBlock<float> hostBlock (buffer);
            const auto up = oversampler.processSamplesUp (hostBlock);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                perPhase[i % (size_t) factor] += std::abs (up.getSample (0, (int) i));
            oversampler.processSamplesDown (hostBlock);
        }

        double down = 0.0;
        for (int offset = 0; offset < factor; ++offset)
        {
            oversampler.reset();
            for (int block = 0; block < blocksToSettle; ++block)
            {
                buffer.clear();
                juce::dsp::AudioBlock<float> hostBlock (buffer);
                auto up = oversampler.processSamplesUp (hostBlock);
                up.fill (0.0f);
                if (block == 0)
                    up.setSample (0, offset, 1.0f);
                oversampler.processSamplesDown (hostBlock);
                for (int i = 0; i < maxBlock; ++i)
                    down += std::abs (buffer.getSample (0, i));
            }
        }

        return { (float) *std::max_element (perPhase.begin(), perPhase.end()), (float) down };
    }
}

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::atof (argv[1]) : 60.0;
    const auto seed = argc > 2 ? (juce::int64) std::atoll (argv[2]) : (juce::int64) 1;

    // The wet path ends in drive compensation of a curve that never exceeds pi/2 in magnitude; the dry path
    // carries the input gain. The mix is a convex blend of the two and the output gain scales it, so at the
    // host rate |out| <= D(output) * max(pi/2 * D(-drive), D(input) * inputPeak). Oversampling can raise
    // the dry peak by the up filter's gain before the blend and the result by the down filter's gain after.
    // The loosest case has every gain at +24 dB.
    const auto maxGain = juce::Decibels::decibelsToGain (24.0f);
    std::array<float, 5> peakBound {};
    for (int k = 0; k < 5; ++k)
    {
        const auto gain = measureOversamplerGain (k);
        peakBound[(size_t) k] = maxGain * std::max (juce::MathConstants<float>::halfPi, gain.up * maxGain * inputPeak) * gain.down;
    }

    HalvekAudioProcessor processor;
    processor.prepareToPlay (sampleRate, maxBlock);

    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    auto& parameters = processor.getParameters();

    const auto totalSamples = (juce::int64) (seconds * sampleRate);
    juce::uint64 hash = 14695981039346656037ull;
    float peak = 0.0f;
    float brown[2] = {};

    for (juce::int64 done = 0; done < totalSamples;)
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());

        const auto choice = (int) processor.valueTreeState.getRawParameterValue (oversampleID)->load();
        const auto length = (int) std::min<juce::int64> (1 + random.nextInt (maxBlock), totalSamples - done);
        buffer.setSize (2, length, false, false, true);

        // Noise with a brown component: full-scale transients and low-frequency energy for the filters.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
            {
                brown[channel] = 0.98f * brown[channel] + 0.02f * (2.0f * random.nextFloat() - 1.0f);
                const auto white = random.nextInt (64) == 0 ? 2.0f * random.nextFloat() - 1.0f : 0.1f * (2.0f * random.nextFloat() - 1.0f);
                buffer.setSample (channel, i, juce::jlimit (-inputPeak, inputPeak, 0.5f * white + 8.0f * brown[channel]));
            }

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < length; ++i)
            {
                const auto kind = std::fpclassify (samples[i]);
                if (kind != FP_ZERO && kind != FP_NORMAL)
                {
                    std::fprintf (stderr, "soak: non-finite or subnormal output %g at sample %lld\n", (double) samples[i], (long long) (done + i));
                    return 1;
                }

                const auto magnitude = std::abs (samples[i]);
                if (magnitude > peakBound[(size_t) choice])
                {
                    std::fprintf (stderr, "soak: peak %g exceeds the bound %g at sample %lld\n", (double) magnitude,
                                  (double) peakBound[(size_t) choice], (long long) (done + i));
                    return 1;
                }
                peak = std::max (peak, magnitude);

                juce::uint32 bits;
                std::memcpy (&bits, samples + i, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                    hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211ull;
            }
        }

        done += length;
    }

    std::printf ("%.0f s of audio, peak %.3f, hash %016llx\n", seconds, (double) peak, (unsigned long long) hash);
    return 0;
}
