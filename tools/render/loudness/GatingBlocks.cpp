/*
 * Collects squared samples in 100 ms segments and turns them into window energies, from which the
 * two loudness figures are computed. The caller writes squares at nextSquares() and then calls
 * addSquares(), which feeds the running sums; when a segment fills, endSegment() reads the windows
 * that end there, rewinds a full ring and opens the next sum. framesDone is the shared clock: a
 * sum is found by the frame at which it began. A trailing partial segment does not count in either
 * figure.
 */
#include "loudness/GatingBlocks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
    // The library's constants, computed as it computes them.
    const double absoluteGateEnergy = std::pow (10.0, (-70.0 + 0.691) / 10.0);
    const double relativeGateFactor = std::pow (10.0, -10.0 / 10.0);
    const double minusTwentyDecibels = std::pow (10.0, -20.0 / 10.0);

    double energyToLoudness (double energy)
    {
        return 10 * (std::log (energy) / std::log (10.0)) - 0.691;
    }

    juce::int64 ringFrames (unsigned long sampleRate, juce::int64 segment)
    {
        // 3 s, rounded up to whole 100 ms segments.
        auto frames = static_cast<juce::int64> (sampleRate * 3000 / 1000);
        // A whole number of segments puts the ring's end on a segment boundary, where endSegment()
        // tests for it. At 48000 Hz this is 144000 frames, 30 segments; at 8004 Hz a segment is
        // 800 frames and 24012 becomes 24800, 31 segments.
        return frames % segment == 0 ? frames : frames + segment - frames % segment;
    }
}

GatingBlocks::GatingBlocks (unsigned long sampleRate, bool isDualMono)
    : segment (static_cast<juce::int64> ((sampleRate + 5) / 10)),
      shortTermStep (10 * segment),
      shortTermWindow (30 * segment),
      blockWindow (4 * segment),
      dualMono (isDualMono),
      ring (static_cast<size_t> (ringFrames (sampleRate, segment)))
{
    // The first windows begin at frame 0, so their sum has to be open before any squares arrive.
    startSum();
}

void GatingBlocks::addSquares (int n)
{
    jassert (n <= roomInSegment());
    std::array<DoublePair, maxRunningSums> running;

    for (int i = 0; i < maxRunningSums; ++i)
        running[(size_t) i] = sums[(size_t) i].sum;

    // Fetched before ringPosition moves on, while nextSquares() still points at the n new frames.
    const auto* squares = nextSquares();

    // Free sums add too: one branch-free loop the compiler keeps in registers.
    for (int i = 0; i < n; ++i)
        for (auto& sum : running)
            sum = sum + squares[i];

    for (int i = 0; i < maxRunningSums; ++i)
        sums[(size_t) i].sum = running[(size_t) i];

    ringPosition += (size_t) n;
    positionInSegment += n;
    framesDone += n;

    if (positionInSegment == segment)
        endSegment();
}

// The library's ebur128_calc_gating_block for the window of the given length that ends now.
double GatingBlocks::windowEnergy (juce::int64 frames) const
{
    const auto ringSize = static_cast<juce::int64> (ring.size());
    // The library's write index; it wraps only after the window is summed.
    const auto index = framesDone % ringSize == 0 ? ringSize : framesDone % ringSize;
    // Where the unbroken newer part begins. With a ring of 144000 and a block of 19200 frames,
    // framesDone 148800 gives index 4800 and newerStart 144000; the loop below then adds ring
    // frames 129600 to 143999.
    const auto newerStart = index < frames ? framesDone - index : framesDone - frames;

    const auto running = std::find_if (sums.begin(), sums.end(), [&] (const RunningSum& s) { return s.start == newerStart; });

    if (running == sums.end())
        throw std::logic_error ("no running sum for a loudness window");

    auto channelSums = running->sum;

    if (index < frames)
        for (auto i = ringSize - (frames - index); i < ringSize; ++i)
            channelSums = channelSums + ring[(size_t) i];

    // Mono is counted as dual mono: its one channel twice.
    double sum = 0.0;
    sum += dualMono ? channelSums.lane0() * 2.0 : channelSums.lane0();

    if (! dualMono)
        sum += channelSums.lane1();

    return sum / (double) frames;
}

void GatingBlocks::endSegment()
{
    positionInSegment = 0;

    if (framesDone >= blockWindow)
    {
        const auto energy = windowEnergy (blockWindow);

        if (energy >= absoluteGateEnergy)
            blockEnergies.push_back (energy);
    }

    if (framesDone >= shortTermWindow && (framesDone - shortTermWindow) % shortTermStep == 0)
    {
        const auto energy = windowEnergy (shortTermWindow);

        if (energy >= absoluteGateEnergy)
            shortTermEnergies.push_back (energy);
    }

    if (ringPosition == ring.size())
        ringPosition = 0;

    // Has to follow windowEnergy(): a sum is freed once its age reaches its window's length, which
    // is just when that window is read.
    startSum();
}

// A sum starts at every 100 ms boundary, for the block that begins there; one that short-term
// windows need (at every second, and where the ring wraps) lives for 3 s.
void GatingBlocks::startSum()
{
    const auto ringSize = static_cast<juce::int64> (ring.size());

    for (auto& s : sums)
    {
        // At 8004 Hz the ring wraps at frame 24800, and the short-term window ending at 32000
        // needs that sum at an age of 7200, past the 3200 frames of a block.
        const auto longLived = s.start % shortTermStep == 0 || s.start % ringSize == 0;

        if (s.start >= 0 && framesDone - s.start >= (longLived ? shortTermWindow : blockWindow))
            s.start = -1;
    }

    // At worst the four latest starts, three older whole seconds and one ring wrap are live
    // together, the new sum included, which takes all eight slots.
    const auto free = std::find_if (sums.begin(), sums.end(), [] (const RunningSum& s) { return s.start < 0; });

    if (free == sums.end())
        throw std::logic_error ("out of running sums for the loudness windows");

    free->start = framesDone;
    free->sum = DoublePair::expand (0.0);
}

// The library's ebur128_gated_loudness, in exact mode.
double GatingBlocks::integratedLufs() const
{
    if (blockEnergies.empty())
        return -HUGE_VAL;

    double relativeThreshold = 0.0;

    for (const auto energy : blockEnergies)
        relativeThreshold += energy;

    relativeThreshold /= (double) blockEnergies.size();
    // The gate is a tenth of the mean block energy. Blocks of 1.0 and 0.01 have the mean 0.505 and
    // the gate 0.0505, so just the first counts and the result is -0.691 LUFS.
    relativeThreshold *= relativeGateFactor;

    double gated = 0.0;
    size_t aboveThreshold = 0;

    for (const auto energy : blockEnergies)
    {
        if (energy >= relativeThreshold)
        {
            ++aboveThreshold;
            gated += energy;
        }
    }

    if (aboveThreshold == 0)
        return -HUGE_VAL;

    return energyToLoudness (gated / (double) aboveThreshold);
}

// The library's ebur128_loudness_range_multiple, in exact mode.
double GatingBlocks::rangeLu() const
{
    if (shortTermEnergies.empty())
        return 0.0;

    auto sorted = shortTermEnergies;
    std::sort (sorted.begin(), sorted.end());

    double power = 0.0;

    for (const auto energy : sorted)
        power += energy;

    power /= (double) sorted.size();
    const auto relativeGate = minusTwentyDecibels * power;
    // The energies are in ascending order, so everything from the first one that reaches the gate
    // onwards passes it.
    const auto gated = std::find_if (sorted.begin(), sorted.end(), [&] (double energy) { return ! (energy < relativeGate); });
    const auto size = static_cast<size_t> (sorted.end() - gated);

    if (size == 0)
        return 0.0;

    // Nearest-rank 95th and 10th percentiles: adding 0.5 before truncation rounds the index. With
    // 21 energies they are entries 19 and 2; with one, both are entry 0 and the range is 0.
    const auto high = gated[(ptrdiff_t) ((double) (size - 1) * 0.95 + 0.5)];
    const auto low = gated[(ptrdiff_t) ((double) (size - 1) * 0.1 + 0.5)];
    return energyToLoudness (high) - energyToLoudness (low);
}
