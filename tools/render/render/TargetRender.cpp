#include "render/TargetRender.h"

#include "Parameters.h"

namespace
{
    double outputOf (const PluginSettings& settings)
    {
        HalvekAudioProcessor processor;
        applySettings (processor, settings);
        return processor.valueTreeState.getRawParameterValue (outputID)->load();
    }

    // Output as the last value, so that it overrides the state and any --set output.
    PluginSettings withOutput (PluginSettings settings, double decibels)
    {
        settings.values.emplace_back (outputID, juce::String (decibels, 2));
        return settings;
    }
}

RenderResult renderToTarget (const RenderOptions& options, const PluginSettings& settings,
                             const std::function<RenderResult (const PluginSettings&)>& renderOnce)
{
    std::optional<RenderResult> kept;

    auto target = aimAtLoudness (*options.targetLufs, outputOf (settings), options.ceilingDbtp,
                                 [&] (double outputDecibels)
                                 {
                                     kept.reset(); // the last try's temporary files go first
                                     kept = renderOnce (withOutput (settings, outputDecibels));
                                     return kept->report.output.integratedLufs;
                                 },
                                 [&] { return kept->report.output.truePeakDbtp; });

    kept->target = std::move (target);
    return std::move (*kept);
}
