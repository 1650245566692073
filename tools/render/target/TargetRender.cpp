/*
 * Lets aimAtLoudness try one Output value after another, each as a complete render of the same
 * settings, and returns the render it settles on with the target's figures; options.targetLufs
 * must be set.
 */
#include "TargetRender.h"

#include "Parameters.h"

namespace
{
    // Applies the settings to a fresh processor, so a state file, a --set value or the default all
    // count.
    double outputOf (const RenderSettings& settings)
    {
        HalvekAudioProcessor processor;
        applySettings (processor, settings);
        return processor.valueTreeState.getRawParameterValue (outputID)->load();
    }

    // Output as the last value, so that it overrides the state and any --set output.
    RenderSettings withOutput (RenderSettings settings, double decibels)
    {
        settings.values.emplace_back (outputID, juce::String (decibels, 2));
        return settings;
    }
}

RenderedFile renderToTarget (const RenderOptions& options, const RenderSettings& settings,
                             const std::function<RenderedFile (const RenderSettings&)>& renderOnce)
{
    std::optional<RenderedFile> kept;

    auto target = aimAtLoudness (*options.targetLufs, outputOf (settings), options.ceilingDbtp,
                                 [&] (double outputDecibels)
                                 {
                                     kept.reset(); // the last try's temporary files go first
                                     kept = renderOnce (withOutput (settings, outputDecibels));
                                     return kept->report.output.integratedLufs;
                                 },
                                 [&] { return kept->report.output.truePeakDbtp; });

    // Holds a render whenever aimAtLoudness returns, since that renders at least once and throws
    // on failure.
    kept->target = std::move (target);
    return std::move (*kept);
}
