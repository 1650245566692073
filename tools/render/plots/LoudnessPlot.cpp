/*
 * Renders the demo loop through the plug-in at every drive step for three textures and plots
 * integrated loudness and true peak against drive, one panel each. measureAt yields both curves of
 * a texture from the same renders, and the drawing function hands one to each panel. The
 * unprocessed loop is measured once and appears in both as a dashed level to compare with.
 */
#include "plots/Plots.h"

#include "demo/DemoLoop.h"
#include "loudness/LoudnessMeter.h"
#include "plots/PlotAxes.h"
#include "plots/PlotMeasurement.h"

namespace
{
    constexpr double sampleRate = 44100.0, highestDrive = 24.0;

    struct Texture
    {
        int percent;
        juce::Colour colour;
    };

    const Texture textures[] { { 0, PlotColours::blue }, { 50, PlotColours::green }, { 100, PlotColours::orange } };

    struct Curves
    {
        PlotSeries loudness, truePeak;
    };

    // One render of the demo loop per drive step. The oversampler's latency (a few samples at 2x)
    // only shifts the output, which changes no figure worth drawing.
    Curves measureAt (const juce::AudioBuffer<float>& loop, const Texture& texture)
    {
        const auto name = parameterValueText (textureID, static_cast<float> (texture.percent));
        Curves curves { { name, texture.colour, {} }, { name, texture.colour, {} } };

        // 25 renders per texture, 0 to 24 dB. Whole numbers add up exactly in a double, so the
        // last step is reached; a fractional step such as 0.1 could miss it through rounding.
        for (auto drive = 0.0; drive <= highestDrive; drive += 1.0)
        {
            // The plug-in processes this buffer in place, so every step starts from a fresh copy;
            // otherwise the drives would pile up on one another.
            auto output = loop;
            processThroughPlugin ({ { driveID, juce::String (drive) }, { textureID, juce::String (texture.percent) },
                                    { colorID, "R" }, { oversampleID, "2x" }, { mixID, "100" } },
                                  sampleRate, output);
            const auto figures = measureLoudness (output, sampleRate);
            curves.loudness.points.push_back ({ drive, figures.integratedLufs });
            curves.truePeak.points.push_back ({ drive, figures.truePeakDbtp });
        }

        return curves;
    }

    PlotSeries levelLine (const juce::String& name, juce::Colour colour, double level)
    {
        return { name, colour, { { 0.0, level }, { highestDrive, level } }, PlotSeries::Style::dashed };
    }
}

juce::Image drawLoudnessPlot()
{
    const auto loop = synthesiseDemoLoop (sampleRate);
    const auto unprocessed = measureLoudness (loop, sampleRate);

    PlotPanel loudness;
    loudness.title = "Integrated loudness: more drive, lower level";
    loudness.x = linearAxis ("Drive (dB)", 0.0, highestDrive, 3.0, 1.0, 0);
    // The range need not start on a label: from -25 with a step of 2 the labels run -24, -22 and
    // so on to -12.
    loudness.y = linearAxis ("Integrated loudness (LUFS)", -25.0, -12.0, 2.0, 1.0, 0);
    loudness.legendCorner = LegendCorner::bottomLeft;
    loudness.series.push_back (levelLine ("demo loop, unprocessed", PlotColours::grey, unprocessed.integratedLufs));

    PlotPanel truePeak;
    truePeak.title = "True peak: falls further than the loudness";
    truePeak.x = loudness.x;
    truePeak.y = linearAxis ("True peak (dBTP)", -20.0, 2.0, 2.0, 1.0, 0);
    truePeak.legendCorner = LegendCorner::bottomLeft;
    truePeak.series.push_back (levelLine ("demo loop, unprocessed", PlotColours::grey, unprocessed.truePeakDbtp));
    // The axis reaches 2 dB above full scale, so this line and any peaks just over it stay
    // visible.
    truePeak.series.push_back (levelLine ("0 dBTP", PlotColours::red, 0.0));

    // The dashed levels are already in the panels, so the curves are painted over them and follow
    // them in the legend.
    for (const auto& texture : textures)
    {
        auto curves = measureAt (loop, texture);
        loudness.series.push_back (std::move (curves.loudness));
        truePeak.series.push_back (std::move (curves.truePeak));
    }

    // The caption repeats the sample rate, drive step and settings used above as plain text, so a
    // change to those has to be made here too.
    return drawFigure ("Loudness and true peak against drive",
                       "The demo loop (6 s of 44.1 kHz stereo) through colour R, 2x oversampling, mix 100 %, output 0 dB, "
                       "drive in 1 dB steps; EBU R128 figures measured by libebur128.",
                       { loudness, truePeak }, 1200, 560);
}
