/*
 * Synthesises the demo loop, writes it as 16-bit audio at 44.1 kHz and prints the path once the
 * file is in place.
 */
#include "DemoLoopCommand.h"

#include "AudioFiles.h"
#include "DemoLoop.h"
#include "Failures.h"

#include <iostream>

void writeDemoLoop (const juce::File& output, bool force)
{
    constexpr double sampleRate = 44100.0;
    constexpr SampleFormat cdQuality { 16, false };

    auto& format = outputFormatFor (output);
    const auto loop = synthesiseDemoLoop (sampleRate);
    SafeOutputFile file (output, force);

    {
        const auto writer = createWriter (format, file.getTemporaryFile(), sampleRate, loop.getNumChannels(), cdQuality);

        if (! writeRounded (*writer, loop, 0, loop.getNumSamples()))
            throw RenderFailure ("cannot write " + output.getFullPathName());
    }

    // The writer's scope has closed by now, so it is destroyed before the commit; a failed write
    // throws past this line.
    file.commit();
    std::cout << output.getFullPathName() << std::endl;
}
