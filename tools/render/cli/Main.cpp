#include "cli/CommandLine.h"
#include "demo/DemoLoopCommand.h"
#include "terminal/Failures.h"
#include "settings/TypedValues.h"
#include "files/RawNames.h"
#include "plots/PlotCommand.h"
#include "plots/PresetFigures.h"
#include "batch/BatchRender.h"
#include "compare/CompareCommand.h"
#include "render/RenderCommand.h"
#include "files/SignalCleanup.h"
#include "files/SoundFile.h"
#include "sweep/SweepRender.h"

#include <iostream>

namespace
{
    int fail (const char* message, int exitCode, bool pointToHelp)
    {
        std::cerr << "corvane-render: " << rawBytesOf (juce::String::fromUTF8 (message)) << (pointToHelp ? " (see corvane-render --help)" : "") << std::endl;
        return exitCode;
    }

    void printHelp()
    {
        HalvekAudioProcessor processor;
        std::cout << usageText() << "\n" << describeParameters (processor);
    }
}

int main (int argc, char* argv[])
{
    // The processor's parameter tree and the plots' fonts expect JUCE's GUI side to be up; no
    // window or display is needed.
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    SignalCleanup::install();
    silenceDecoderMessages();

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (textFromRawBytes (argv[i]));

    try
    {
        const auto invocation = parseCommandLine (arguments);

        switch (invocation.command)
        {
            case Invocation::Command::help:    printHelp(); break;
            case Invocation::Command::version: std::cout << "corvane-render " << CORVANE_VERSION << std::endl; break;
            case Invocation::Command::plot:    writePlots (invocation.plotDirectory); break;
            case Invocation::Command::presets: listPresets(); break;
            case Invocation::Command::demoLoop: writeDemoLoop (invocation.render.output, invocation.render.force); break;
            case Invocation::Command::render:  runRender (invocation.render); break;
            case Invocation::Command::batch:   return runBatch (invocation.render, invocation.batch) ? 0 : 1;
            case Invocation::Command::sweep:   runSweep (invocation.render, invocation.sweep); break;
            case Invocation::Command::compare: writeComparison (invocation.compare, invocation.render.force); break;
        }

        return 0;
    }
    catch (const UsageError& error)
    {
        return fail (error.what(), 2, true);
    }
    catch (const std::exception& error)
    {
        return fail (error.what(), 1, false);
    }
}
