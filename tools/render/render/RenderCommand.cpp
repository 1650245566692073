/*
 * Renders audio files through the plug-in's processor and moves nothing into place until the whole
 * render has succeeded. runRender checks for clashes, settings and input before it makes folders
 * or files, then calls renderFile and commits the results. Each render to a file goes through
 * renderOnce, which sets up the files and has renderInto send the audio to the output and the
 * optional delta. A loudness target may repeat renderOnce with other settings, while measureRender
 * shares renderInto but drops the audio. The RenderResult carries formats, figures and pending
 * files between these steps.
 */
#include "render/RenderCommand.h"

#include "files/AudioInput.h"
#include "files/AudioOutput.h"
#include "files/AudioSpool.h"
#include "files/OutputFolder.h"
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
        // 16-bit and 24-bit integers stay as they are; a 32-bit integer input becomes 32-bit
        // float, whose significand holds 24 bits.
        if (! input.isFloat && input.bits <= 24)
            return input;

        return { 32, true };
    }

    // FLAC takes a float or lossy input at its deepest, 24 bits, rather than refusing it.
    bool takesFloatAs24Bits (const RenderOptions& render, const OutputFormat* format, SampleFormat input)
    {
        // An explicit --bits switches this off. Asking keptFormat rather than the input means that
        // a 32-bit integer input counts as float here too.
        return format != nullptr && format->floatAs24Bits && ! render.sampleFormat && keptFormat (input).isFloat;
    }

    // The output's format for the file named, or (format nullptr) for audio written nowhere.
    SampleFormat outputSampleFormat (const RenderOptions& render, const OutputFormat* format, SampleFormat input)
    {
        // With --bits given this test is false and the choice below wins. Without it, a 32-bit
        // float input becomes 24-bit integer where the format has floatAs24Bits, and otherwise
        // stays float, even if the format cannot store it; openInput refuses that case.
        if (takesFloatAs24Bits (render, format, input))
            return { 24, false };

        return render.sampleFormat.value_or (keptFormat (input));
    }

    // Renders, then writes the output scaled to the input's loudness: the gain is known only at
    // the end, so the rendered samples wait in a scratch file rather than in memory. The output's
    // figures are then measured again on what is written.
    void renderMatched (HalvekAudioProcessor& processor, AudioInput& input, const RenderedAudioSink& output, const RenderOptions& render,
                        const juce::File& scratchFolder, const std::function<void (double)>& progress, RenderResult& rendered)
    {
        AudioSpool spool (scratchFolder, rendered.numChannels);
        // The spool holds 32-bit float whatever the output's format, because the gain has to be
        // applied before the samples are reduced to the final depth.
        rendered.report = renderAligned (processor, input, SampleFormat { 32, true },
                                         [&] (const auto& audio, int start, int num) { spool.append (audio, start, num); },
                                         render.blockSize, progress);

        rendered.match = matchLoudness (rendered.report.input, rendered.report.output);
        // decibelsToGain returns zero at or below its floor, by default -100 dB. The lower floor
        // keeps a very large reduction from turning into silence; an ordinary -6 dB gives about
        // 0.501.
        rendered.gainApplied = static_cast<float> (juce::Decibels::decibelsToGain (rendered.match->gainDecibels, -1000.0));

        LoudnessMeter written (rendered.numChannels, rendered.sampleRate);
        // Until here this is the peak of the unscaled render, which would otherwise win the
        // maximum below whenever the gain is under 1.
        rendered.report.renderedPeak = 0.0f;

        spool.replay ([&] (juce::AudioBuffer<float>& audio, int numSamples)
        {
            // The order matters: gain first, then conversion to the output's format, and only then
            // writing and metering, so that the file and its figures come from the same samples.
            audio.applyGain (0, numSamples, rendered.gainApplied);
            rendered.report.renderedPeak = std::max (rendered.report.renderedPeak, storeInPlace (audio, 0, numSamples, rendered.outputFormat));
            output (audio, 0, numSamples);
            written.add (audio, 0, numSamples);
        });

        rendered.report.output = written.figures();
        // The ceiling is compared with the true peak measured after gain and conversion, not with
        // one predicted from the gain.
        checkCeiling (*rendered.match, rendered.report.output.truePeakDbtp, render.ceilingDbtp);
    }

    // Fills in what is known before any audio is processed. The pending files stay null, and the
    // report and match are left to the render.
    RenderResult startResult (const AudioInput& input, const RenderOptions& render, const RenderFiles& files, const PluginSettings& settings)
    {
        RenderResult rendered;
        rendered.input = files.input;
        rendered.output = files.output;
        rendered.settings = settings;
        rendered.sampleRate = input.getSampleRate();
        rendered.numChannels = input.getNumChannels();
        rendered.inputFormat = input.getSampleFormat();
        const auto* format = findOutputFormat (files.output);
        rendered.outputFormat = outputSampleFormat (render, format, rendered.inputFormat);
        rendered.floatTakenAs24Bits = takesFloatAs24Bits (render, format, rendered.inputFormat);
        return rendered;
    }

    // Renders into the sink as the output's format holds the samples, matched when asked, and
    // measures it.
    void renderInto (HalvekAudioProcessor& processor, AudioInput& input, const RenderOptions& render, const juce::File& scratchFolder,
                     const RenderedAudioSink& sink, const std::function<void (double)>& progress, RenderResult& rendered)
    {
        applySettings (processor, rendered.settings);

        const auto started = juce::Time::getMillisecondCounterHiRes();

        if (render.matchLoudness)
            renderMatched (processor, input, sink, render, scratchFolder, progress, rendered);
        else
            rendered.report = renderAligned (processor, input, rendered.outputFormat, sink, render.blockSize, progress);

        // The time covers both passes of a matched render, but not the loading of the settings.
        rendered.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    }

    RenderResult renderOnce (AudioInput& input, const RenderOptions& render, const RenderFiles& files, bool force,
                             const PluginSettings& settings, const std::function<void (double)>& progress)
    {
        auto rendered = startResult (input, render, files, settings);
        // The result owns the temporary file whose descriptor AudioOutput writes to, so it must
        // exist before the output and outlive it.
        rendered.pendingOutput = std::make_unique<SafeOutputFile> (files.output, force);
        HalvekAudioProcessor processor;
        // DeltaOutput is built from this processor, so the settings have to be on it by then,
        // although renderInto applies them again.
        applySettings (processor, settings);
        std::optional<DeltaOutput> delta;

        if (files.delta)
            delta.emplace (*files.delta, files.input, files.output, rendered.outputFormat, processor, render.blockSize, force);

        AudioOutput output (rendered.pendingOutput->getDescriptor(), outputFormatFor (files.output), rendered.sampleRate,
                            rendered.numChannels, rendered.outputFormat);

        // Output and delta receive the same blocks, after any matching gain and in the output's
        // format. The scratch file of a matched render goes into the output's own folder.
        renderInto (processor, input, render, files.output.getParentDirectory(), [&] (const juce::AudioBuffer<float>& audio, int start, int num)
        {
            output.write (audio, start, num);

            if (delta)
                delta->add (audio, start, num);
        }, progress, rendered);

        // Both writers are finished before the result is returned, because the caller may commit
        // the pending files straight away.
        output.finish();

        if (delta)
            rendered.pendingDelta = delta->finish();

        return rendered;
    }
}

void refuseClashingFiles (const RunRecordOptions& records, const SettingsOptions& settings, const std::vector<juce::File>& runFiles)
{
    const auto clashes = [&] (const juce::File& file)
    {
        return std::any_of (runFiles.begin(), runFiles.end(), [&] (const auto& runFile) { return isSameFile (file, runFile); });
    };

    if (const auto& state = records.stateToSave; state && clashes (*state))
        throw RenderFailure ("--save-state " + state->getFullPathName() + " would overwrite a file this run reads or writes");

    if (const auto& report = records.report)
    {
        // The report is also kept off the --state file, which is an input of the run but not in
        // runFiles.
        if (clashes (*report) || (settings.stateFile && isSameFile (*report, *settings.stateFile)))
            throw RenderFailure ("--report " + report->getFullPathName() + " would overwrite a file this run reads or writes");

        if (records.stateToSave && isSameFile (*report, *records.stateToSave))
            throw RenderFailure ("--report and --save-state name the same file, " + report->getFullPathName());
    }
}

AudioInput openInput (const RenderOptions& render, const RenderFiles& files)
{
    const auto& format = outputFormatFor (files.output);

    // A depth asked for with --bits can be judged from the output's name alone, so a wrong one is
    // a usage error before the input is opened. A depth that follows from the input is checked
    // further down, once its format is known.
    if (render.sampleFormat && ! canStore (format, *render.sampleFormat))
        throw UsageError (juce::String (format.name) + " cannot store " + describe (*render.sampleFormat)
                          + " samples; use --bits " + storableChoices (format));

    if (isSameFile (files.input, files.output))
        throw RenderFailure ("the output " + files.output.getFullPathName() + " is the input file; write somewhere else");

    AudioInput input (files.input);

    if (const auto needed = outputSampleFormat (render, &format, input.getSampleFormat()); ! canStore (format, needed))
        throw RenderFailure (juce::String (format.name) + " cannot store the input's " + describe (needed)
                             + " samples; choose --bits " + storableChoices (format));

    return input;
}

// Without a target this is a single render with the given settings. With one, renderToTarget
// chooses the settings of each attempt, and the input passed in serves only the first.
RenderResult renderFile (AudioInput& input, const RenderOptions& render, const RenderFiles& files, bool force,
                         const PluginSettings& settings, const std::function<void (double)>& progress)
{
    if (! render.targetLufs)
        return renderOnce (input, render, files, force, settings, progress);

    // Every attempt after the first reads the input again from its start.
    bool firstAttempt = true;

    return renderToTarget (render, settings, outputSampleFormat (render, findOutputFormat (files.output), input.getSampleFormat()), [&] (const PluginSettings& aimed)
    {
        if (std::exchange (firstAttempt, false))
            return renderOnce (input, render, files, force, aimed, progress);

        // The first attempt has used up the caller's input, so later ones open the file anew and
        // repeat its checks.
        auto again = openInput (render, files);
        return renderOnce (again, render, files, force, aimed, progress);
    });
}

RenderResult measureRender (const RenderOptions& render, const juce::File& inputFile, const juce::File& scratchFolder,
                            const PluginSettings& settings, const std::function<void (double)>& progress)
{
    AudioInput input (inputFile);
    // The output is an empty File and pendingOutput stays null, so a caller must not commit this
    // result.
    auto rendered = startResult (input, render, { inputFile, {}, {} }, settings);
    HalvekAudioProcessor processor;
    renderInto (processor, input, render, scratchFolder, [] (const auto&, int, int) {}, progress, rendered);
    return rendered;
}

RenderResult renderFile (const RenderOptions& render, const RenderFiles& files, bool force, const PluginSettings& settings,
                         const std::function<void (double)>& progress)
{
    auto input = openInput (render, files);
    return renderFile (input, render, files, force, settings, progress);
}

void runRender (const SingleRenderOptions& options)
{
    const auto& files = options.files;
    std::vector<juce::File> audioFiles { files.input, files.output };

    if (files.delta)
        audioFiles.push_back (*files.delta);

    refuseClashingFiles (options.records, options.render.settings, audioFiles);

    const auto settings = checkSettings (options.render.settings);

    // Nothing is created before the input has opened and passed its checks.
    auto input = openInput (options.render, files);
    OutputFolders folders;

    // The folders come before RunRecordFiles and the render, which create their temporary files;
    // destinations not asked for are skipped.
    for (const auto& written : { std::optional (files.output), files.delta, options.records.stateToSave, options.records.report })
        if (written)
            folders.makeFolderOf (*written);

    RunRecordFiles records (options.records, options.force);

    // One render: the cores a batch would fill may measure it meanwhile.
    allowMeasuringOnAnotherThread (true);

    // The lambda's scope ends the progress bar before any warning or summary is printed.
    const auto rendered = [&]
    {
        ProgressBar progressBar;
        return renderFile (input, options.render, files, options.force, settings, [&] (double fraction) { progressBar.show (fraction); });
    }();

    // The records take rendered.settings, since a loudness target may have moved Output from the
    // checked value. They go first: if writing one fails, the exception leaves the audio
    // uncommitted.
    records.commit (options.render, rendered.settings, { fileReport (rendered) });
    rendered.pendingOutput->commit();

    if (rendered.pendingDelta)
        rendered.pendingDelta->commit();

    for (const auto& warning : renderWarnings (rendered))
        std::cerr << "warning: " << rawBytesOf (warning) << std::endl;

    std::cout << rawBytesOf (summaryLine (rendered)) << std::endl;
}
