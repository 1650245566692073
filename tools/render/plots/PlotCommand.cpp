/*
 * Draws four charts and saves each as a PNG in the chosen folder, which is prepared before any
 * drawing starts.
 */
#include "plots/PlotCommand.h"

#include "plots/PlotCanvas.h"
#include "plots/Plots.h"
#include "files/OutputFolder.h"
#include "files/RawNames.h"

#include <iostream>

void writePlots (const PlotOptions& options)
{
    const auto& directory = options.directory;
    const OutputFolder folder (directory);

    // The table holds functions, not images, so each figure is drawn, written and listed before
    // the next begins; a failure leaves the earlier files in place.
    const std::pair<const char*, juce::Image (*)()> plots[] { { "transfer-curve.png", drawTransferPlot },
                                                              { "harmonics.png", drawHarmonicsPlot },
                                                              { "colour-response.png", drawColourResponsePlot },
                                                              { "loudness-drive.png", drawLoudnessPlot } };

    for (const auto& [name, draw] : plots)
    {
        const auto file = directory.getChildFile (name);
        writePng (draw(), file);
        std::cout << rawPath (file) << std::endl;
    }
}
