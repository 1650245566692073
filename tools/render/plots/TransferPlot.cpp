/*
 * Charts the processor's output sample against its input sample. curveAt sends a rising ramp
 * through the processor and pairs each output with the input of the same index, which is right
 * only while the processor adds no delay at these settings. drawTransferPlot puts the curves for
 * three Texture values together with two dashed references, the identity line and the clamp
 * levels.
 */
#include "plots/Plots.h"

#include "plots/PlotAxes.h"
#include "plots/PlotMeasurement.h"

#include <limits>

namespace
{
    constexpr double sampleRate = 48000.0, range = 2.0;
    constexpr int numPoints = 4001;

    // At colour N and 0 dB drive the processor is the bare curve, so a ramp traces it sample by sample.
    PlotSeries curveAt (int texture, juce::Colour colour)
    {
        std::vector<float> ramp (numPoints);

        // The steps are 0.001 wide, and dividing by one less than the count puts the last point
        // exactly on +2. The odd count gives a point at zero: index 2000 is -2 + 4 * 2000 / 4000.
        for (int i = 0; i < numPoints; ++i)
            ramp[(size_t) i] = static_cast<float> (-range + 2.0 * range * i / (numPoints - 1));

        const auto output = processThroughPlugin ({ { colorID, "N" }, { driveID, "0" }, { mixID, "100" },
                                                    { textureID, juce::String (texture) } },
                                                  sampleRate, ramp);
        PlotSeries series { parameterValueText (textureID, static_cast<float> (texture)), colour, {} };

        for (size_t i = 0; i < ramp.size(); ++i)
            series.points.push_back ({ ramp[i], output[i] });

        return series;
    }

    constexpr auto gap = std::numeric_limits<double>::quiet_NaN();
}

juce::Image drawTransferPlot()
{
    // The curve clamps where the -4 dB pre-gain brings a sample to full scale.
    const auto clamp = 1.0 / juce::Decibels::decibelsToGain (-4.0);

    PlotPanel panel;
    panel.title = "Output sample against input sample";
    panel.x = linearAxis ("Input sample (1 = 0 dBFS)", -range, range, 0.5, 0.25, 1);
    panel.y = linearAxis ("Output sample (1 = 0 dBFS)", -1.75, 1.75, 0.5, 0.25, 1);
    panel.legendCorner = LegendCorner::topLeft;
    // The clamp series holds two upright lines in one list, with the gap point between them so
    // that no stroke joins their ends. They run to ±2 and are clipped at the frame, which ends at
    // ±1.75.
    panel.series = { { "unity (no saturation)", PlotColours::grey, { { -range, -range }, { range, range } }, PlotSeries::Style::dashed },
                     { juce::String::fromUTF8 ("clamp at ±1.585 (+4 dBFS)"), PlotColours::purple,
                       { { clamp, -range }, { clamp, range }, { gap, gap }, { -clamp, -range }, { -clamp, range } }, PlotSeries::Style::dashed },
                     curveAt (0, PlotColours::blue),
                     curveAt (50, PlotColours::green),
                     curveAt (100, PlotColours::orange) };

    return drawFigure ("Static transfer curve",
                       "Colour N, drive 0 dB, mix 100 %. Negative half-waves saturate alike; Texture 100.00 % leaves positive ones unsaturated.",
                       { panel }, 760, 600);
}
