#include "target/LoudnessTarget.h"

#include "terminal/Failures.h"

#include <cmath>
#include <optional>

namespace
{
    juce::String signedDecibels (double value, int decimals)
    {
        return (value > 0.0 ? "+" : "") + juce::String (value, decimals);
    }

    double inOutputSteps (double decibels)
    {
        return std::round (decibels / LoudnessTarget::outputStep) * LoudnessTarget::outputStep;
    }

    // The loudest target the format holds: Output is a plain gain, so a render that does not clip
    // tells it, as its loudness with its peak raised to full scale. A margin for the tolerance and
    // the step, and down to the tenth the message shows.
    double loudestUnclippedTarget (const AimedRender& unclipped)
    {
        return std::floor ((unclipped.integratedLufs - unclipped.peakDbfs - 2.0 * LoudnessTarget::tolerance) * 10.0) / 10.0;
    }

    void refuseClipped (const LoudnessTarget& target, const AimedRender& clipped, double loudestTarget, const juce::String& sampleFormat)
    {
        const auto lower = loudestTarget >= LoudnessTarget::lowestLufs ? "aim at " + juce::String (loudestTarget, 1) + " LUFS or lower, or "
                                                                        : juce::String();

        throw RenderFailure ("the target of " + juce::String (target.targetLufs, 1) + " LUFS clips the output: with Output at "
                             + signedDecibels (target.outputDecibels, 2) + " dB it peaks at " + signedDecibels (clipped.peakDbfs, 1)
                             + " dBFS, over what " + sampleFormat + " samples hold; " + lower + "write a 32-bit float WAV (--bits 32f)");
    }

    void refuseUnreachable (double targetLufs, double neededOutput)
    {
        const auto limit = neededOutput > 0.0 ? LoudnessTarget::highestOutput : LoudnessTarget::lowestOutput;

        throw RenderFailure ("the target of " + juce::String (targetLufs, 1) + " LUFS is " + juce::String (std::abs (neededOutput - limit), 2)
                             + " dB out of reach: it needs Output at " + signedDecibels (neededOutput, 2) + " dB, and Output stops at "
                             + signedDecibels (limit, 0) + " dB");
    }
}

LoudnessTarget aimAtLoudness (double targetLufs, double startingOutput, double ceilingDbtp, const juce::String& sampleFormat,
                              const RenderWithOutput& render, const std::function<double()>& truePeak)
{
    // Output is a plain gain after everything else, so one correction lands within a step; the
    // gate of the integrated loudness can move a little with the level, hence a few more tries.
    constexpr int mostRenders = 4;

    LoudnessTarget target;
    target.targetLufs = targetLufs;
    target.outputDecibels = startingOutput;
    std::optional<AimedRender> unclipped; // the last render that did not clip

    for (int renders = 1;; ++renders)
    {
        const auto rendered = render (target.outputDecibels);
        target.reachedLufs = rendered.integratedLufs;

        if (! std::isfinite (target.reachedLufs))
            throw RenderFailure ("the output's loudness cannot be measured (silence, or shorter than 400 ms), so it cannot be brought to a target");

        if (! rendered.clipped)
            unclipped = rendered;

        const auto missing = targetLufs - target.reachedLufs;
        const auto next = inOutputSteps (target.outputDecibels + missing);

        if (std::abs (missing) <= LoudnessTarget::outputStep || next == target.outputDecibels || renders == mostRenders)
        {
            if (rendered.clipped)
            {
                // Every try clipped: one more with the peak brought just under full scale.
                if (! unclipped)
                    unclipped = render (std::floor ((target.outputDecibels - rendered.peakDbfs) / LoudnessTarget::outputStep) * LoudnessTarget::outputStep);

                refuseClipped (target, rendered, loudestUnclippedTarget (*unclipped), sampleFormat);
            }

            if (std::abs (missing) > LoudnessTarget::tolerance)
                throw RenderFailure ("the render reached " + juce::String (target.reachedLufs, 2) + " LUFS, not within "
                                     + juce::String (LoudnessTarget::tolerance) + " LU of the target of " + juce::String (targetLufs, 1) + " LUFS");
            break;
        }

        if (next > LoudnessTarget::highestOutput || next < LoudnessTarget::lowestOutput)
            refuseUnreachable (targetLufs, next);

        target.outputDecibels = next;
    }

    if (const auto peak = truePeak(); peak > ceilingDbtp)
        target.warnings.add ("the output's true peak is " + signedDecibels (peak, 1) + " dBTP at the loudness target, "
                             + juce::String (peak - ceilingDbtp, 1) + " dB over the ceiling of " + signedDecibels (ceilingDbtp, 1)
                             + " dBTP; it is written as it is, not limited");

    return target;
}
