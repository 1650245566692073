/*
 * Checks the two inputs against the output path and each other, then analyses A and B and draws
 * both into compare.png. A mismatch is thrown before the output is set up or any audio measured,
 * and the path is printed only after commit().
 */
#include "compare/CompareCommand.h"

#include "compare/ComparePlot.h"
#include "terminal/Failures.h"
#include "plots/PlotCanvas.h"
#include "files/OutputFolder.h"
#include "files/RegularFiles.h"
#include "files/SafeOutputFile.h"

#include <iostream>

void writeComparison (const CompareOptions& options)
{
    const auto target = options.outputDirectory.getChildFile ("compare.png");

    // This comes before force is looked at, so even with it the picture cannot replace an input.
    for (const auto& input : { options.first, options.second })
        if (isSameFile (input, target))
            throw RenderFailure (target.getFullPathName() + " is one of the files to compare; write somewhere else");

    // Both open, and fit to be compared, before either is read through.
    AudioInput first (options.first), second (options.second);

    // The spectrum's frequencies depend on the rate, so equal rates give both curves the same
    // points to compare.
    if (first.getSampleRate() != second.getSampleRate())
        throw RenderFailure ("A is at " + juce::String (first.getSampleRate(), 0) + " Hz and B at " + juce::String (second.getSampleRate(), 0)
                             + " Hz; compare needs files of the same rate");

    if (first.getNumChannels() != second.getNumChannels())
        throw RenderFailure ("A has " + juce::String (first.getNumChannels()) + " channel(s) and B " + juce::String (second.getNumChannels())
                             + "; compare needs files of the same channels");

    const OutputFolder folder (options.outputDirectory);
    SafeOutputFile plot (target, options.force);
    const auto a = analyseAudio (first, options.first);
    const auto b = analyseAudio (second, options.second);

    plot.write (pngBytes (drawComparePlot (a, b)));
    SignalCleanup::holdUntilExit();
    plot.commit();
    std::cout << target.getFullPathName() << std::endl;
}
