/*
 * Runs one command line from start to finish. The arguments become a single request, the request's
 * type picks an overload of CommandRunner, and the outcome becomes the exit status. Errors travel
 * as exceptions to the handlers in main, which print them through fail. JUCE has to be up and the
 * signal handling installed before the request runs.
 */
#include "audition/AuditionCommand.h"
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
#include "sweep/SweepRender.h"

#include <iostream>

namespace
{
    // Hands exitCode back so that a handler can print and return in one statement. Errors go to
    // stderr, which keeps stdout for results.
    int fail (const char* message, int exitCode, bool pointToHelp)
    {
        std::cerr << "corvane-render: " << rawBytesOf (juce::String::fromUTF8 (message)) << (pointToHelp ? " (see corvane-render --help)" : "") << std::endl;
        return exitCode;
    }

    // The exit status of each command that succeeds; failures throw.
    struct CommandRunner
    {
        int operator() (const HelpRequest& request) const
        {
            // Built only so that its parameters can be described in the help text.
            HalvekAudioProcessor processor;
            std::cout << helpText (request.topic, describeParameters (processor));
            return 0;
        }

        int operator() (const VersionRequest&) const
        {
            std::cout << "corvane-render " << CORVANE_VERSION << std::endl;
            return 0;
        }

        int operator() (const PresetListRequest&) const         { listPresets(); return 0; }
        int operator() (const PlotOptions& options) const         { writePlots (options); return 0; }
        int operator() (const DemoLoopOptions& options) const     { writeDemoLoop (options); return 0; }
        int operator() (const SingleRenderOptions& options) const { runRender (options); return 0; }
        // The one command that reports by return value: false ends with status 1, like a thrown
        // failure.
        int operator() (const BatchRunOptions& options) const     { return runBatch (options) ? 0 : 1; }
        int operator() (const SweepOptions& options) const        { runSweep (options); return 0; }
        int operator() (const CompareOptions& options) const      { writeComparison (options); return 0; }
        int operator() (const AuditionOptions& options) const     { runAudition (options); return 0; }
    };
}

int main (int argc, char* argv[])
{
    // The processor's parameter tree and the plots' fonts expect JUCE's GUI side to be up; no
    // window or display is needed.
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    SignalCleanup::install();

    juce::StringArray arguments;

    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i)
        arguments.add (textFromRawBytes (argv[i]));

    // The lambda lets both handlers and the normal path yield one value, so exitStatus sees every
    // outcome.
    const auto status = [&]
    {
        try
        {
            return std::visit (CommandRunner {}, parseCommandLine (arguments));
        }
        catch (const UsageError& error)
        {
            // Handlers are tried in order, so a usage error gets status 2 and the pointer to the
            // help before the general handler can take it.
            return fail (error.what(), 2, true);
        }
        catch (const std::exception& error)
        {
            return fail (error.what(), 1, false);
        }
    }();

    // A signal held while the results were moved into place still says the run was stopped.
    return SignalCleanup::exitStatus (status);
}
