/*
 * Measures the magnitude response of every colour mode through the plug-in and draws the curves in
 * two panels, one per oversampling setting. panelAt first takes the response of N as its
 * reference, then measures each entry of the table and plots the difference in dB, bin by bin. The
 * two panels share their axes, so they can be compared directly.
 */
#include "plots/Plots.h"

#include "plots/PlotAxes.h"
#include "plots/PlotMeasurement.h"

namespace
{
    constexpr double hostRate = 48000.0;
    // 65536 points at 48 kHz put the bins about 0.73 Hz apart, so even the 10 Hz end of the axis,
    // near bin 14, is finely drawn.
    constexpr int fftOrder = 16;

    struct Colour
    {
        const char* name;
        const char* description;
        juce::Colour colour;
    };

    const Colour colours[] { { "N", "N: no filters", PlotColours::grey },
                             { "R", "R: 35 Hz high-pass, small bells, 10 kHz shelf -1 dB", PlotColours::blue },
                             { "S", "S: 25 Hz low cut, 8 kHz shelf -2 dB", PlotColours::green },
                             { "O", "O: 30 Hz low cut, 8 kHz shelf -4 dB", PlotColours::red } };

    // Each mode against mode N at the same oversampling, so the curves show the colour alone,
    // without the saturator's small-signal gain or the oversampler's own filters.
    PlotPanel panelAt (const char* oversample, const juce::String& title)
    {
        PlotPanel panel;
        panel.title = title;
        panel.x = frequencyAxis (10.0, 22000.0);
        panel.y = linearAxis ("Gain relative to N (dB)", -12.0, 2.0, 2.0, 1.0, 0);
        panel.legendCorner = LegendCorner::bottomRight;

        const auto reference = colourResponse ("N", oversample, hostRate, fftOrder);
        const auto binWidth = hostRate / static_cast<double> (1 << fftOrder);

        for (const auto& colour : colours)
        {
            const auto response = colourResponse (colour.name, oversample, hostRate, fftOrder);
            PlotSeries series { colour.description, colour.colour, {} };

            // Bin 0 is skipped because 0 Hz has no place on a logarithmic axis. Bins below the
            // axis minimum stay, so the curves enter from the left edge. Both responses are
            // indexed by the same bin, which needs them measured at one rate and FFT order.
            for (size_t bin = 1; bin < response.size(); ++bin)
                if (const auto frequency = static_cast<double> (bin) * binWidth; frequency <= panel.x.maximum)
                    series.points.push_back ({ frequency, response[bin] - reference[bin] });

            panel.series.push_back (std::move (series));
        }

        return panel;
    }
}

juce::Image drawColourResponsePlot()
{
    return drawFigure ("Colour modes: magnitude response",
                       "Host at 48 kHz, drive 0 dB, mix 100 %. The filters are designed for the host rate, so oversampling "
                       "moves every corner up by its factor: an octave at 2x, four at 16x.",
                       { panelAt ("OFF", "Oversampling off (engine at 48 kHz)"),
                         panelAt ("2x", "2x oversampling (engine at 96 kHz)") },
                       1200, 560);
}
