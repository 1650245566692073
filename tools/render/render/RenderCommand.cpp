#include "render/RenderCommand.h"

#include "files/AudioInput.h"
#include "files/AudioOutput.h"
#include "files/AudioSpool.h"
#include "delta/DeltaOutput.h"
#include "terminal/Failures.h"
#include "terminal/ProgressBar.h"
#include "files/RawNames.h"
#include "files/RegularFiles.h"
#include "reports/JsonReport.h"
#include "reports/SummaryLine.h"
#include "reports/RunRecordFiles.h"
#include "render/TargetRender.h"

#include <algorithm>
#include <utility>
#include <iostream>

namespace
{
    // The input's depth where the output format has it; deeper integers and every float as 32-bit
    // float, the processor's own precision.
    SampleFormat keptFormat (SampleFormat input)
    {
        if (! input.isFloat && input.bits <= 24)
            return input;

        return { 32, true };
    }

    SampleFormat outputSampleFormat (const RenderOptions& options, const AudioInput& input)
    {
        return options.sampleFormat.value_or (keptFormat (input.getSampleFormat()));
    }

    // Renders, then writes the output scaled to the input's loudness: the gain is known only at
    // the end, so the rendered samples wait in a scratch file rather than in memory.
    void renderMatched (HalvekAudioProcessor& processor, AudioInput& input, const RenderedAudioSink& output, const RenderOptions& options,
                        const std::function<void (double)>& progress, RenderResult& rendered)
    {
        AudioSpool spool (rendered.output.getParentDirectory(), rendered.numChannels);
        rendered.report = renderAligned (processor, input, [&] (const auto& audio, int start, int num) { spool.append (audio, start, num); },
                                         options.blockSize, progress);

        rendered.match = matchLoudness (rendered.report.input, rendered.report.output, options.ceilingDbtp);
        rendered.gainApplied = static_cast<float> (juce::Decibels::decibelsToGain (rendered.match->gainDecibels, -1000.0));

        spool.replay ([&] (juce::AudioBuffer<float>& audio, int numSamples)
        {
            audio.applyGain (0, numSamples, rendered.gainApplied);
            output (audio, 0, numSamples);
        });

        rendered.report.output = afterGain (rendered.report.output, rendered.match->gainDecibels);
    }

    RenderResult renderOnce (AudioInput& input, const RenderOptions& options, const PluginSettings& settings,
                             const std::function<void (double)>& progress)
    {
        HalvekAudioProcessor processor;
        applySettings (processor, settings);

        RenderResult rendered;
        rendered.input = options.input;
        rendered.output = options.output;
        rendered.settings = settings;
        rendered.sampleRate = input.getSampleRate();
        rendered.numChannels = input.getNumChannels();
        rendered.inputFormat = input.getSampleFormat();
        rendered.outputFormat = outputSampleFormat (options, input);

        rendered.pendingOutput = std::make_unique<SafeOutputFile> (options.output, options.force);
        std::optional<DeltaOutput> delta;

        if (options.delta)
            delta.emplace (*options.delta, options.input, options.output, rendered.outputFormat, options.force);

        const auto started = juce::Time::getMillisecondCounterHiRes();

        {
            AudioOutput output (rendered.pendingOutput->getDescriptor(), outputFormatFor (options.output), rendered.sampleRate,
                                rendered.numChannels, rendered.outputFormat);

            const auto write = [&] (const juce::AudioBuffer<float>& audio, int start, int num)
            {
                output.write (audio, start, num);

                if (delta)
                    delta->add (audio, start, num);
            };

            if (options.matchLoudness)
                renderMatched (processor, input, write, options, progress, rendered);
            else
                rendered.report = renderAligned (processor, input, write, options.blockSize, progress);

            output.finish();

            if (delta)
                rendered.pendingDelta = delta->finish();
        }

        rendered.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        return rendered;
    }
}

void refuseClashingFiles (const RenderOptions& options, const std::vector<juce::File>& audioFiles)
{
    const auto clashes = [&] (const juce::File& file)
    {
        return std::any_of (audioFiles.begin(), audioFiles.end(), [&] (const auto& audio) { return file == audio || isSameFile (file, audio); });
    };

    if (const auto& state = options.stateToSave; state && clashes (*state))
        throw RenderFailure ("--save-state " + state->getFullPathName() + " would overwrite an audio file");

    if (const auto& report = options.report)
    {
        if (clashes (*report) || (options.stateToLoad && isSameFile (*report, *options.stateToLoad)))
            throw RenderFailure ("--report " + report->getFullPathName() + " would overwrite a file this run reads or writes");

        if (options.stateToSave && (*report == *options.stateToSave || isSameFile (*report, *options.stateToSave)))
            throw RenderFailure ("--report and --save-state name the same file, " + report->getFullPathName());
    }
}

AudioInput openInput (const RenderOptions& options)
{
    const auto& format = outputFormatFor (options.output);

    if (options.sampleFormat && ! canStore (format, *options.sampleFormat))
        throw UsageError (juce::String (format.name) + " cannot store " + describe (*options.sampleFormat)
                          + " samples; use --bits " + storableChoices (format));

    if (isSameFile (options.input, options.output))
        throw RenderFailure ("the output " + options.output.getFullPathName() + " is the input file; write somewhere else");

    AudioInput input (options.input);

    if (const auto needed = outputSampleFormat (options, input); ! canStore (format, needed))
        throw RenderFailure (juce::String (format.name) + " cannot store the input's " + describe (needed)
                             + " samples; choose --bits " + storableChoices (format));

    return input;
}

RenderResult renderFile (AudioInput& input, const RenderOptions& options, const PluginSettings& settings,
                         const std::function<void (double)>& progress)
{
    if (! options.targetLufs)
        return renderOnce (input, options, settings, progress);

    // Every attempt after the first reads the input again from its start.
    bool firstAttempt = true;

    return renderToTarget (options, settings, [&] (const PluginSettings& aimed)
    {
        if (std::exchange (firstAttempt, false))
            return renderOnce (input, options, aimed, progress);

        auto again = openInput (options);
        return renderOnce (again, options, aimed, progress);
    });
}

RenderResult renderFile (const RenderOptions& options, const PluginSettings& settings, const std::function<void (double)>& progress)
{
    auto input = openInput (options);
    return renderFile (input, options, settings, progress);
}

void runRender (const RenderOptions& options)
{
    std::vector<juce::File> audioFiles { options.input, options.output };

    if (options.delta)
        audioFiles.push_back (*options.delta);

    refuseClashingFiles (options, audioFiles);

    const auto settings = checkSettings (options);

    // Nothing is created before the input has opened and passed its checks.
    auto input = openInput (options);
    RunRecordFiles records (options);

    // One render: the cores a batch would fill may measure it meanwhile.
    allowMeasuringOnAnotherThread (true);

    const auto rendered = [&]
    {
        ProgressBar progressBar;
        return renderFile (input, options, settings, [&] (double fraction) { progressBar.show (fraction); });
    }();

    records.commit (rendered.settings, { fileReport (rendered) });
    rendered.pendingOutput->commit();

    if (rendered.pendingDelta)
        rendered.pendingDelta->commit();

    for (const auto& warning : renderWarnings (rendered))
        std::cerr << "warning: " << rawBytesOf (warning) << std::endl;

    std::cout << rawBytesOf (summaryLine (rendered)) << std::endl;
}
