/*
 * Finds the Output at which a render reaches the loudness target. aimAtLoudness drives the search
 * through two callbacks: the first renders once at a trial Output and reports loudness and peak,
 * the second reads the true peak of that same render. Both share the variable kept, which holds
 * just the latest render, so the result returned is the last one made.
 */
#include "render/TargetRender.h"

#include "Parameters.h"

namespace
{
    // A fresh processor works out the starting Output, so the state, presets and values are all
    // taken into account.
    double outputOf (const PluginSettings& settings)
    {
        HalvekAudioProcessor processor;
        applySettings (processor, settings);
        return processor.valueTreeState.getRawParameterValue (outputID)->load();
    }

    // Output as the last value, so that it overrides the state and any --set output.
    PluginSettings withOutput (PluginSettings settings, double decibels)
    {
        // Two decimals: -3.456 is passed on as "-3.46".
        settings.values.emplace_back (outputID, juce::String (decibels, 2));
        return settings;
    }
}

RenderResult renderToTarget (const RenderOptions& options, const PluginSettings& settings, SampleFormat written,
                             const std::function<RenderResult (const PluginSettings&)>& renderOnce)
{
    std::optional<RenderResult> kept;

    auto target = aimAtLoudness (*options.targetLufs, outputOf (settings), options.ceilingDbtp, describe (written),
                                 [&] (double outputDecibels)
                                 {
                                     kept.reset(); // the last try's temporary files go first
                                     kept = renderOnce (withOutput (settings, outputDecibels));
                                     // The floor of -1000 dB stands in for the level of a silent
                                     // render. A peak of 2.0 gives about 6.02 dB, which counts as
                                     // clipped unless the format is float.
                                     const auto peak = juce::Decibels::gainToDecibels (static_cast<double> (kept->report.renderedPeak), -1000.0);
                                     return AimedRender { kept->report.output.integratedLufs, peak, ! written.isFloat && peak > 0.0 };
                                 },
                                 [&] { return kept->report.output.truePeakDbtp; });

    kept->target = std::move (target);
    return std::move (*kept);
}
