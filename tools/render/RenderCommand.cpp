/*
 * Renders one sound file through the processor and leaves the result in a pending file until
 * everything has succeeded. runRender refuses clashing paths, checks the settings and opens the
 * record files before it decodes any audio, then calls renderFile and commits the records and the
 * audio. With loudness matching the samples take a detour through a spool, because the gain
 * depends on figures of the whole render; otherwise they go straight to the output.
 */
#include "RenderCommand.h"

#include "AudioInput.h"
#include "AudioOutput.h"
#include "AudioSpool.h"
#include "Failures.h"
#include "ProgressBar.h"
#include "RegularFiles.h"
#include "RenderReportFile.h"
#include "RenderSummary.h"
#include "StateAndReportFiles.h"

#include <algorithm>
#include <iostream>

namespace
{
    // The input's depth where the output format has it; deeper integers and every float as 32-bit
    // float, the processor's own precision.
    SampleFormat keptFormat (SampleFormat input)
    {
        // A 16- or 24-bit integer input stays as it is; a 32-bit integer or a 64-bit float both
        // become { 32, true }.
        if (! input.isFloat && input.bits <= 24)
            return input;

        return { 32, true };
    }

    // The figures of the rendered audio multiplied by a gain: each moves by as many dB, the range
    // not at all.
    LoudnessFigures scaled (const LoudnessFigures& figures, double gainDecibels)
    {
        // With a gain of 3 dB, -20 LUFS becomes -17 and a peak of -4 becomes -1, while a range of
        // 6 LU stays 6: it is a difference of two levels, so the gain cancels out.
        return { figures.integratedLufs + gainDecibels, figures.rangeLu, figures.truePeakDbtp + gainDecibels,
                 figures.samplePeakDbfs + gainDecibels };
    }

    // Renders, then writes the output scaled to the input's loudness: the gain is known only at
    // the end, so the rendered samples wait in a scratch file rather than in memory.
    void renderMatched (HalvekAudioProcessor& processor, AudioInput& input, AudioOutput& output, const RenderOptions& options,
                        const std::function<void (double)>& progress, RenderedFile& rendered)
    {
        AudioSpool spool (rendered.output.getParentDirectory(), rendered.numChannels);
        rendered.report = renderAligned (processor, input, [&] (const auto& audio, int start, int num) { spool.append (audio, start, num); },
                                         options.blockSize, progress);

        // Both figures must still be those of the unscaled render here. The output's are shifted
        // by the gain only at the end of this function, and matching after that shift would count
        // the gain twice.
        rendered.match = matchLoudness (rendered.report.input, rendered.report.output, options.ceilingDbtp);
        // decibelsToGain returns 0 at or below its floor, which is -100 dB by default. With -1000
        // a gain of -120 dB stays the factor 0.000001 instead of turning into silence.
        rendered.gainApplied = static_cast<float> (juce::Decibels::decibelsToGain (rendered.match->gainDecibels, -1000.0));

        spool.replay ([&] (juce::AudioBuffer<float>& audio, int numSamples)
        {
            audio.applyGain (0, numSamples, rendered.gainApplied);
            output.write (audio, 0, numSamples);
        });

        rendered.report.output = scaled (rendered.report.output, rendered.match->gainDecibels);
    }
}

void refuseClashingFiles (const RenderOptions& options, const std::vector<juce::File>& audioFiles)
{
    const auto clashes = [&] (const juce::File& file)
    {
        // Comparing paths needs nothing on disk, so it also catches two options that name the same
        // file before it exists.
        return std::any_of (audioFiles.begin(), audioFiles.end(), [&] (const auto& audio) { return file == audio || isSameFile (file, audio); });
    };

    if (const auto& state = options.stateToSave; state && clashes (*state))
        throw RenderFailure ("--save-state " + state->getFullPathName() + " would overwrite an audio file");

    if (const auto& report = options.report)
    {
        // The loaded state counts here as well, because the report would replace a file that the
        // run takes its settings from.
        if (clashes (*report) || (options.stateToLoad && isSameFile (*report, *options.stateToLoad)))
            throw RenderFailure ("--report " + report->getFullPathName() + " would overwrite a file this run reads or writes");

        if (options.stateToSave && (*report == *options.stateToSave || isSameFile (*report, *options.stateToSave)))
            throw RenderFailure ("--report and --save-state name the same file, " + report->getFullPathName());
    }
}

RenderedFile renderFile (const RenderOptions& options, const RenderSettings& settings, const std::function<void (double)>& progress)
{
    // A new processor for each call, so nothing from an earlier render can reach this one.
    HalvekAudioProcessor processor;
    applySettings (processor, settings);

    const auto& format = outputFormatFor (options.output);

    // A depth asked for explicitly can be judged without the input, so a wrong --bits is reported
    // as a usage error before the input is opened. The depth taken over from the input is checked
    // further down, once it is known.
    if (options.sampleFormat && ! canStore (format, *options.sampleFormat))
        throw UsageError (juce::String (format.name) + " cannot store " + describe (*options.sampleFormat)
                          + " samples; use --bits " + storableChoices (format));

    if (isSameFile (options.input, options.output))
        throw RenderFailure ("the output " + options.output.getFullPathName() + " is the input file; write somewhere else");

    AudioInput input (options.input);

    RenderedFile rendered;
    rendered.input = options.input;
    rendered.output = options.output;
    rendered.sampleRate = input.getSampleRate();
    rendered.numChannels = input.getNumChannels();
    rendered.inputFormat = input.getSampleFormat();
    rendered.outputFormat = options.sampleFormat.value_or (keptFormat (rendered.inputFormat));

    // Reached with an unsuitable depth only when --bits was not given: a float input going to a
    // format without float samples, for example, stops here.
    if (! canStore (format, rendered.outputFormat))
        throw RenderFailure (juce::String (format.name) + " cannot store the input's " + describe (rendered.outputFormat)
                             + " samples; choose --bits " + storableChoices (format));

    // Created after all the checks above, so a refused render has no temporary file to clean up.
    rendered.pendingOutput = std::make_unique<SafeOutputFile> (options.output, options.force);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    {
        // The output works on the pending file's descriptor. The enclosing scope ends its life
        // before renderFile returns, and so before the caller can commit the file.
        AudioOutput output (rendered.pendingOutput->getDescriptor(), format, rendered.sampleRate, rendered.numChannels, rendered.outputFormat);

        if (options.matchLoudness)
            renderMatched (processor, input, output, options, progress, rendered);
        else
            rendered.report = renderAligned (processor, input, [&] (const auto& audio, int start, int num) { output.write (audio, start, num); },
                                             options.blockSize, progress);

        output.finish();
    }

    // The time includes the spool's replay and finishing the file, but not the commit;
    // milliseconds become seconds.
    rendered.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return rendered;
}

void runRender (const RenderOptions& options)
{
    // Has to come before the record files are opened, as these may name one of the audio files.
    refuseClashingFiles (options, { options.input, options.output });

    const auto settings = checkSettings (options);
    StateAndReportFiles records (options);

    // One render: the cores a batch would fill may measure it meanwhile.
    allowMeasuringOnAnotherThread (true);

    // The lambda limits the progress bar's life to the render, so it is gone before warnings or
    // the summary are printed.
    const auto rendered = [&]
    {
        ProgressBar progressBar;
        return renderFile (options, settings, [&] (double fraction) { progressBar.show (fraction); });
    }();

    // The records go first because their commit starts holding the signals. In the reverse order,
    // a signal between the two commits could leave new audio without its state and report.
    records.commit (settings, { fileReport (rendered) });
    rendered.pendingOutput->commit();

    for (const auto& warning : renderWarnings (rendered))
        std::cerr << "warning: " << warning << std::endl;

    std::cout << summaryLine (rendered) << std::endl;
}
