/*
 * Checks the target, analyses both files, and writes the plot only if they can be compared.
 */
#include "compare/CompareCommand.h"

#include "compare/ComparePlot.h"
#include "terminal/Failures.h"
#include "plots/PlotCanvas.h"
#include "files/RegularFiles.h"
#include "files/SafeOutputFile.h"

#include <iostream>

void writeComparison (const CompareOptions& options)
{
    requireFolder (options.outputDirectory, "the folder ");

    const auto target = options.outputDirectory.getChildFile ("compare.png");

    // Checked before the output is set up, because with force the plot could otherwise replace one
    // of its own inputs.
    for (const auto& input : { options.first, options.second })
        if (isSameFile (input, target))
            throw RenderFailure (target.getFullPathName() + " is one of the files to compare; write somewhere else");

    SafeOutputFile plot (target, options.force);

    const auto a = analyseAudio (options.first);
    const auto b = analyseAudio (options.second);

    // Equal rates also give both spectra the same list of frequencies, which the difference panel
    // needs to subtract them point by point.
    if (a.sampleRate != b.sampleRate)
        throw RenderFailure ("A is at " + juce::String (a.sampleRate, 0) + " Hz and B at " + juce::String (b.sampleRate, 0)
                             + " Hz; compare needs files of the same rate");

    if (a.numChannels != b.numChannels)
        throw RenderFailure ("A has " + juce::String (a.numChannels) + " channel(s) and B " + juce::String (b.numChannels)
                             + "; compare needs files of the same channels");

    // The commit comes last, so a failure while analysing or drawing leaves the plot uncommitted.
    plot.write (pngBytes (drawComparePlot (a, b)));
    plot.commit();
    std::cout << target.getFullPathName() << std::endl;
}
