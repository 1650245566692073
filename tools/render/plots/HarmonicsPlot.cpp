/*
 * Feeds a sine through the plug-in at several drives and draws the level of its first ten
 * harmonics as grouped bars, in one panel for each of two textures. For each drive, harmonicLevels
 * renders the sine, drops the start, takes a spectrum and picks one peak per harmonic. panelAt
 * turns those levels into a bar series, shifted sideways so that the drives stand next to each
 * other around the harmonic's number.
 */
#include "plots/Plots.h"

#include "plots/PlotAxes.h"
#include "plots/PlotMeasurement.h"

namespace
{
    constexpr double sampleRate = 48000.0, fundamental = 1000.0, amplitude = 0.5;
    // The FFT takes 16384 samples; the 8192 before them, about 0.17 s, are rendered but not
    // analysed.
    constexpr int fftOrder = 14, settleSamples = 8192, numHarmonics = 10;
    // In units of the x axis, where harmonics are 1 apart: four bars take 0.76 and leave 0.24
    // between groups.
    constexpr double barWidth = 0.19;

    struct Drive
    {
        int decibels;
        juce::Colour colour;
    };

    const Drive drives[] { { 0, PlotColours::blue }, { 6, PlotColours::green }, { 12, PlotColours::orange }, { 18, PlotColours::red } };

    // The level of each harmonic: the highest bin near its frequency in the windowed spectrum.
    std::vector<double> harmonicLevels (int texture, int drive)
    {
        std::vector<float> sine (settleSamples + (1 << fftOrder));

        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * fundamental * static_cast<double> (i) / sampleRate));

        auto output = processThroughPlugin ({ { driveID, juce::String (drive) }, { textureID, juce::String (texture) },
                                              { colorID, "N" }, { oversampleID, "4x" }, { mixID, "100" } },
                                            sampleRate, sine);
        output.erase (output.begin(), output.begin() + settleSamples);

        const auto spectrum = magnitudeSpectrum (output, fftOrder, true);
        // 1000 * 16384 / 48000 = 341.33 bins, so most harmonics fall between two bins and their
        // level has to be searched for.
        const auto binsPerHarmonic = fundamental * static_cast<double> (1 << fftOrder) / sampleRate;
        std::vector<double> levels;

        for (int harmonic = 1; harmonic <= numHarmonics; ++harmonic)
        {
            const auto centre = static_cast<int> (std::round (harmonic * binsPerHarmonic));
            // Nine bins, centre - 4 to centre + 4, as the end iterator is exclusive. The tenth
            // harmonic is centred on bin 3413, well inside the 8192 bins below half the sample
            // rate; a larger numHarmonics has to stay inside them too.
            levels.push_back (*std::max_element (spectrum.begin() + centre - 4, spectrum.begin() + centre + 5));
        }

        return levels;
    }

    PlotPanel panelAt (int texture, const juce::String& curve)
    {
        PlotPanel panel;
        panel.title = parameterValueText (textureID, static_cast<float> (texture)) + ": " + curve;
        // Grid lines between the groups of bars, not through them.
        panel.x = linearAxis ("Harmonic (multiple of 1 kHz)", 0.5, numHarmonics + 0.5, 1.0, 1.0, 0);
        panel.x.gridAtLabelledTicks = false;
        panel.x.minorTicks.clear();

        for (int harmonic = 0; harmonic <= numHarmonics; ++harmonic)
            panel.x.minorTicks.push_back (harmonic + 0.5);
        panel.y = linearAxis ("Level (dBFS)", -140.0, 0.0, 20.0, 10.0, 0);
        panel.legendCorner = LegendCorner::topRight;

        const auto numDrives = static_cast<double> (std::size (drives));

        for (size_t i = 0; i < std::size (drives); ++i)
        {
            // Centres the group on the harmonic: the four drives get offsets of -0.285, -0.095,
            // 0.095 and 0.285.
            const auto offset = (static_cast<double> (i) - (numDrives - 1.0) * 0.5) * barWidth;
            const auto levels = harmonicLevels (texture, drives[i].decibels);
            PlotSeries series { parameterValueText (driveID, static_cast<float> (drives[i].decibels)), drives[i].colour, {}, PlotSeries::Style::bars, barWidth * 0.85 };

            for (size_t h = 0; h < levels.size(); ++h)
                series.points.push_back ({ static_cast<double> (h + 1) + offset, levels[h] });

            panel.series.push_back (std::move (series));
        }

        return panel;
    }
}

juce::Image drawHarmonicsPlot()
{
    return drawFigure ("Harmonics of a 1 kHz sine",
                       "Sine at -6 dBFS, 48 kHz, 4x oversampling, colour N, mix 100 %; levels read from a "
                       "Blackman-Harris windowed 16384-point FFT. No bar: below -140 dBFS.",
                       { panelAt (0, "symmetric curve, odd harmonics only"), panelAt (100, "asymmetric curve, even harmonics too") },
                       1200, 560);
}
