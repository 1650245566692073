#include "loudness/LoudnessMeter.h"

#include "loudness/GatingBlocks.h"
#include "loudness/KWeightingFilter.h"
#include "loudness/TruePeakInterpolator.h"

#include <limits>
#include <stdexcept>

namespace
{
    // Frames go through a fixed scratch buffer, whatever size of block is added.
    constexpr int chunkFrames = 4096;

    // The loudness range is read from 3 s short-term windows; before the first one there is none.
    constexpr double shortTermWindowSeconds = 3.0;

    constexpr auto unmeasurable = std::numeric_limits<double>::quiet_NaN();

    double decibels (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }

    // The three kernels over the chunk's frames, Lanes::frames at a time, in one loop so that the
    // filter's chain of dependent operations overlaps the interpolator's independent ones. Returns
    // how many frames it took: a multiple of Lanes::frames.
    template <typename Lanes>
    forcedinline int filterAndOversample (KWeightingFilter& filter, const TruePeakInterpolator& interpolator,
                                          const DoublePair* chunk, DoublePair* squares, int numFrames, DoublePair& peak) noexcept
    {
        auto lanesPeak = Lanes::broadcast (DoublePair::expand (0.0));
        int i = 0;

        for (; i + Lanes::frames <= numFrames; i += Lanes::frames)
        {
            for (int frame = i; frame < i + Lanes::frames; ++frame)
            {
                const auto weighted = filter.process (chunk[frame]);
                squares[frame] = weighted * weighted;
            }

            lanesPeak = interpolator.peakAt (chunk + i, lanesPeak);
        }

        // Maxima of magnitudes, none of them NaN: the order they are taken in cannot matter.
        peak = peak.raisedTo (lanesPeak.perChannel());
        return i;
    }

   #if CORVANE_SSE2_PAIRS
    // Two frames per instruction in the interpolator. No FMA: the same operations as with SSE2.
    __attribute__ ((target ("avx")))
    int filterAndOversampleWithAvx (KWeightingFilter& filter, const TruePeakInterpolator& interpolator,
                                    const DoublePair* chunk, DoublePair* squares, int numFrames, DoublePair& peak) noexcept
    {
        return filterAndOversample<FramePair> (filter, interpolator, chunk, squares, numFrames, peak);
    }
   #endif
}

struct LoudnessMeter::Kernels
{
    Kernels (unsigned long rate, bool dualMono)
        : filter (rate), interpolator (rate), gating (rate, dualMono),
          frames (static_cast<size_t> (interpolator.historyLength() + chunkFrames))
    {
    }

    KWeightingFilter filter;
    TruePeakInterpolator interpolator;
    GatingBlocks gating;
    DoublePair interpolatedPeak = DoublePair::expand (0.0);
    std::vector<DoublePair> frames; // the interpolator's history, then the frames being measured
};

LoudnessMeter::LoudnessMeter (int channels, double rate) : numChannels (channels), sampleRate (rate)
{
    if (numChannels != 1 && numChannels != 2)
        throw std::invalid_argument ("loudness is measured on mono or stereo, not " + std::to_string (numChannels) + " channels");

    if (sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate)
        kernels = std::make_unique<Kernels> (static_cast<unsigned long> (std::lround (sampleRate)), numChannels == 1);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (buffer.getNumChannels() != numChannels)
        throw std::invalid_argument ("the meter was started for a different number of channels");

    framesAdded += numSamples;

    if (kernels == nullptr)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            samplePeak = juce::jmax (samplePeak, buffer.getMagnitude (channel, startSample, numSamples));

        return;
    }

    const auto history = kernels->interpolator.historyLength();
    const auto* left = buffer.getReadPointer (0, startSample);
    const auto* right = numChannels > 1 ? buffer.getReadPointer (1, startSample) : nullptr;

    for (int done = 0; done < numSamples;)
    {
        // A chunk never crosses a 100 ms boundary: the gating blocks end there.
        const auto frames = juce::jmin (chunkFrames, numSamples - done, kernels->gating.roomInSegment());
        auto* chunk = kernels->frames.data() + history;

        // The sample peak as the frames are converted; the magnitude of a float is exact in double.
        auto peak = DoublePair::expand (0.0);

        for (int i = 0; i < frames; ++i)
        {
            chunk[i] = DoublePair::of (left[done + i], right != nullptr ? right[done + i] : 0.0);
            peak = peak.raisedTo (chunk[i].magnitude());
        }

        samplePeak = juce::jmax (samplePeak, static_cast<float> (juce::jmax (peak.lane0(), peak.lane1())));
        measure (frames);
        std::copy (chunk + frames - history, chunk + frames, kernels->frames.data());
        done += frames;
    }
}

// The kernels over one chunk. State is copied in and out so that the compiler keeps it in registers.
void LoudnessMeter::measure (int numFrames)
{
    // libebur128 filters and oversamples with flush-to-zero on; the weighted samples of a decaying
    // tail depend on it. JUCE's scope also treats denormal inputs as zero, which changes nothing
    // here: under flush-to-zero no operand of these kernels is ever denormal.
    const juce::ScopedNoDenormals flushToZero;
    auto filter = kernels->filter;
    auto peak = kernels->interpolatedPeak;
    const auto& interpolator = kernels->interpolator;
    const auto* chunk = kernels->frames.data() + interpolator.historyLength();
    auto* squares = kernels->gating.nextSquares();

    if (interpolator.isActive())
    {
        int done = 0;

       #if CORVANE_SSE2_PAIRS
        if (hasAvx())
            done = filterAndOversampleWithAvx (filter, interpolator, chunk, squares, numFrames, peak);
       #endif

        filterAndOversample<DoublePair> (filter, interpolator, chunk + done, squares + done, numFrames - done, peak);
    }
    else
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const auto weighted = filter.process (chunk[i]);
            squares[i] = weighted * weighted;
        }
    }

    kernels->filter = filter;
    kernels->interpolatedPeak = peak;
    kernels->gating.addSquares (numFrames);
}

LoudnessFigures LoudnessMeter::figures() const
{
    LoudnessFigures result { unmeasurable, unmeasurable, unmeasurable, decibels (samplePeak) };

    if (kernels == nullptr)
        return result;

    // -inf when no block passes the gates: silence, or under 400 ms.
    const auto integrated = kernels->gating.integratedLufs();

    if (std::isfinite (integrated))
        result.integratedLufs = integrated;

    if (result.isMeasurable() && static_cast<double> (framesAdded) >= shortTermWindowSeconds * sampleRate)
        result.rangeLu = kernels->gating.rangeLu();

    // The library's true peak of a channel is the larger of its interpolated and sample peaks;
    // the sample peak is exactly a float's magnitude.
    const auto interpolated = juce::jmax (kernels->interpolatedPeak.lane0(), kernels->interpolatedPeak.lane1());
    result.truePeakDbtp = decibels (juce::jmax (TruePeakInterpolator::asLibraryRounds (interpolated), static_cast<double> (samplePeak)));
    return result;
}

LoudnessFigures measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    LoudnessMeter meter (audio.getNumChannels(), sampleRate);
    meter.add (audio, 0, audio.getNumSamples());
    return meter.figures();
}
