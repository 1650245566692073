#pragma once

#include "loudness/DoublePair.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// The energies of the 400 ms gating blocks (every 100 ms) and of the 3 s short-term windows
// (every second) of K-weighted audio, and from them the integrated loudness and the loudness
// range, as libebur128's exact mode has them. Lanes: [left, right] squared samples.
//
// The library sums a window's squares one by one each time it ends, from a 3 s ring buffer, in the
// ring's order: a window that spans the ring's end is summed from the ring's start (its newer part)
// and then over the older part at the ring's end. Here running sums, one per window start in use,
// take every square as it comes, and a window that spans the ring's end continues its newer part's
// sum over the ring's tail: the same additions in the same order (ebur128_calc_gating_block and
// the short-term list of ebur128_add_frames), without summing every square seven times over.
// Kept: the ring (3 s) and one double per block that passes the -70 LUFS gate (about 0.3 MB an hour).
class GatingBlocks
{
public:
    GatingBlocks (unsigned long sampleRate, bool dualMono);

    // Where the next squares go, and how many fit before the next 100 ms boundary.
    DoublePair* nextSquares() noexcept { return ring.data() + ringPosition; }
    int roomInSegment() const noexcept { return static_cast<int> (segment - positionInSegment); }

    // Takes the n squares written at nextSquares(), at most roomInSegment().
    void addSquares (int n);

    double integratedLufs() const; // -inf when no block passes the gates, like the library
    double rangeLu() const;        // 0 when no short-term window passes them, like the library

private:
    struct RunningSum
    {
        juce::int64 start = -1; // frame at which the sum began; -1: free
        DoublePair sum;
    };

    void endSegment();
    double windowEnergy (juce::int64 frames) const;
    void startSum();

    // The running sums live in registers through addSquares; more than enough for any rate.
    static constexpr int maxRunningSums = 8;

    const juce::int64 segment; // frames in 100 ms, as the library rounds them
    const juce::int64 shortTermStep, shortTermWindow, blockWindow;
    const bool dualMono;
    std::vector<DoublePair> ring;
    size_t ringPosition = 0;
    juce::int64 positionInSegment = 0, framesDone = 0;
    std::array<RunningSum, maxRunningSums> sums;
    std::vector<double> blockEnergies, shortTermEnergies;
};
