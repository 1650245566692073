/*
 * Synthesises the demo clip in memory, encodes it into a temporary file and commits that last, so
 * a failure while encoding throws before the output is put in place.
 */
#include "demo/DemoLoopCommand.h"

#include "files/AudioOutput.h"
#include "demo/DemoLoop.h"
#include "files/OutputFolder.h"
#include "files/RawNames.h"
#include "files/SafeOutputFile.h"

#include <iostream>

void writeDemoLoop (const DemoLoopOptions& options)
{
    const auto& output = options.output;
    constexpr double sampleRate = 44100.0;
    constexpr SampleFormat cdQuality { 16, false };

    const auto& format = outputFormatFor (output);
    const auto loop = synthesiseDemoLoop (sampleRate);
    const OutputFolder folder (output.getParentDirectory());
    SafeOutputFile file (output, options.force);

    {
        AudioOutput writer (file.getDescriptor(), format, sampleRate, loop.getNumChannels(), cdQuality);
        writer.write (loop, 0, loop.getNumSamples());
        // Closing can still fail after every write succeeded; the throw then skips both the commit
        // and the printed path.
        writer.finish();
    }

    SignalCleanup::holdUntilExit();
    file.commit();
    std::cout << rawPath (output) << std::endl;
}
