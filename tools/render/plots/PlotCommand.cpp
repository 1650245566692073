/*
 * Draws four figures one after another and writes each as a PNG into one folder, printing its path
 * once the write has returned. The folder is settled first, so an unusable one stops the run
 * before any figure is drawn.
 */
#include "plots/PlotCommand.h"

#include "terminal/Failures.h"
#include "plots/PlotCanvas.h"
#include "plots/Plots.h"
#include "files/RawNames.h"

#include <filesystem>
#include <iostream>

void writePlots (const PlotOptions& options)
{
    const auto& directory = options.directory;
    std::error_code error;
    std::filesystem::create_directories (rawPath (directory), error);

    // Asks for the outcome rather than the error code: a folder that was there already passes, a
    // plain file of that name does not.
    if (! std::filesystem::is_directory (rawPath (directory), error))
        throw RenderFailure ("cannot create the folder " + directory.getFullPathName());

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
