#include "PlotCommand.h"

#include "Failures.h"
#include "PlotCanvas.h"
#include "Plots.h"

#include <iostream>

void writePlots (const juce::File& directory)
{
    if (! directory.createDirectory())
        throw RenderFailure ("cannot create the folder " + directory.getFullPathName());

    const std::pair<const char*, juce::Image (*)()> plots[] { { "transfer-curve.png", drawTransferPlot },
                                                              { "harmonics.png", drawHarmonicsPlot },
                                                              { "colour-response.png", drawColourResponsePlot },
                                                              { "loudness-drive.png", drawLoudnessPlot } };

    for (const auto& [name, draw] : plots)
    {
        const auto file = directory.getChildFile (name);
        writePng (draw(), file);
        std::cout << file.getFullPathName() << std::endl;
    }
}
