#include "target/LoudnessTarget.h"

#include "terminal/Failures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace
{
    juce::String signedDecibels (double value, int decimals)
    {
        return (value > 0.0 ? "+" : "") + juce::String (value, decimals);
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
    // Output is a plain gain after everything else, so where the samples are fine one correction
    // lands within a step. In 8 bits the loudness climbs with Output in uneven stairs: there the
    // corrections keep within the tries that fell either side of the target, and halve that
    // bracket where a correction would leave it or repeat a try.
    constexpr int mostRenders = 8;
    const auto toSteps = [] (double decibels) { return static_cast<int> (std::lround (decibels / LoudnessTarget::outputStep)); };
    const auto missing = [&] (const AimedRender& rendered) { return targetLufs - rendered.integratedLufs; };

    std::map<int, AimedRender> tried; // by Output, in steps
    std::optional<AimedRender> unclipped; // the last render that did not clip
    int lastRendered = 0;

    const auto renderAt = [&] (int steps)
    {
        const auto rendered = render (steps * LoudnessTarget::outputStep);
        lastRendered = steps;

        if (! std::isfinite (rendered.integratedLufs))
            throw RenderFailure ("the output's loudness cannot be measured (silence, or shorter than 400 ms), so it cannot be brought to a target");

        if (! rendered.clipped)
            unclipped = rendered;

        return tried.insert_or_assign (steps, rendered).first->second;
    };

    LoudnessTarget target;
    target.targetLufs = targetLufs;

    // Every try clipped: one more with the peak brought just under full scale tells what fits.
    const auto refuseIfClipped = [&] (int steps, const AimedRender& rendered)
    {
        if (! rendered.clipped)
            return;

        target.outputDecibels = steps * LoudnessTarget::outputStep;

        if (! unclipped)
            unclipped = render (std::floor ((target.outputDecibels - rendered.peakDbfs) / LoudnessTarget::outputStep) * LoudnessTarget::outputStep);

        refuseClipped (target, rendered, loudestUnclippedTarget (*unclipped), sampleFormat);
    };

    for (int steps = toSteps (startingOutput), renders = 1;; ++renders)
    {
        const auto& rendered = renderAt (steps);

        if (std::abs (missing (rendered)) <= LoudnessTarget::outputStep || renders == mostRenders)
            break;

        auto next = toSteps (steps * LoudnessTarget::outputStep + missing (rendered));

        // Beyond Output's range: its end may still land within the tolerance.
        if (next * LoudnessTarget::outputStep > LoudnessTarget::highestOutput || next * LoudnessTarget::outputStep < LoudnessTarget::lowestOutput)
        {
            const auto end = toSteps (next > 0 ? LoudnessTarget::highestOutput : LoudnessTarget::lowestOutput);
            const auto atEnd = tried.find (end);

            if (atEnd != tried.end() && std::abs (missing (atEnd->second)) <= LoudnessTarget::tolerance)
                break;

            if (atEnd != tried.end())
            {
                refuseIfClipped (steps, rendered);
                refuseUnreachable (targetLufs, next * LoudnessTarget::outputStep);
            }

            next = end;
        }

        // The tries are in Output's order: the last under the target and the first over it.
        std::optional<int> under, over;

        for (const auto& [at, aimed] : tried)
        {
            if (missing (aimed) > 0.0)
                under = at;
            else if (! over)
                over = at;
        }

        const auto withinBracket = [&] (int at) { return (! under || at > *under) && (! over || at < *over) && tried.count (at) == 0; };

        if (! withinBracket (next))
        {
            if (! under || ! over || *over - *under < 2)
                break;

            next = (*under + *over) / 2;
        }

        steps = next;
    }

    // The closest try that lands without clipping; failing that, the closest.
    const auto rank = [&] (const std::pair<const int, AimedRender>& entry)
    {
        const auto distance = std::abs (missing (entry.second));
        return std::make_pair (entry.second.clipped || distance > LoudnessTarget::tolerance, distance);
    };

    const auto kept = *std::min_element (tried.begin(), tried.end(), [&] (const auto& a, const auto& b) { return rank (a) < rank (b); });

    refuseIfClipped (kept.first, kept.second);

    if (std::abs (missing (kept.second)) > LoudnessTarget::tolerance)
        throw RenderFailure ("the closest render, with Output at " + signedDecibels (kept.first * LoudnessTarget::outputStep, 2) + " dB, reached "
                             + juce::String (kept.second.integratedLufs, 3) + " LUFS, " + juce::String (std::abs (missing (kept.second)), 3)
                             + " LU from the target of " + juce::String (targetLufs, 1) + " LUFS and not within " + juce::String (LoudnessTarget::tolerance)
                             + " LU; aim a tenth of an LU higher or lower, or write another bit depth (--bits)");

    // The last render is the one kept.
    if (kept.first != lastRendered)
        renderAt (kept.first);

    target.outputDecibels = kept.first * LoudnessTarget::outputStep;
    target.reachedLufs = kept.second.integratedLufs;

    if (const auto peak = truePeak(); peak > ceilingDbtp)
        target.warnings.add ("the output's true peak is " + signedDecibels (peak, 1) + " dBTP at the loudness target, "
                             + juce::String (peak - ceilingDbtp, 1) + " dB over the ceiling of " + signedDecibels (ceilingDbtp, 1)
                             + " dBTP; it is written as it is, not limited");

    return target;
}
