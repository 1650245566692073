#include "RenderCommand.h"

#include "AudioInput.h"
#include "AudioOutput.h"
#include "Failures.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"
#include "RegularFiles.h"
#include "SafeOutputFile.h"

#include <iostream>

namespace
{
    void applySettings (HalvekAudioProcessor& processor, const RenderOptions& options)
    {
        if (options.stateToLoad)
            loadState (processor, *options.stateToLoad);

        for (const auto& [id, text] : options.settings)
            if (const auto note = applySetting (processor, id, text); note.isNotEmpty())
                std::cerr << "note: " << note << std::endl;
    }

    void refuseClashingFiles (const RenderOptions& options)
    {
        if (isSameFile (options.input, options.output))
            throw RenderFailure ("the output " + options.output.getFullPathName() + " is the input file; write somewhere else");

        if (const auto& state = options.stateToSave)
            if (*state == options.output || isSameFile (*state, options.output) || isSameFile (*state, options.input))
                throw RenderFailure ("--save-state " + state->getFullPathName() + " would overwrite an audio file");
    }

    // The input's depth where the output format has it; deeper integers and every float as 32-bit
    // float, the processor's own precision.
    SampleFormat keptFormat (SampleFormat input)
    {
        if (! input.isFloat && input.bits <= 24)
            return input;

        return { 32, true };
    }

    juce::String decibels (float value)
    {
        return value < -199.0f ? juce::String ("-inf") : juce::String (value, 1);
    }

    juce::String summary (const RenderOptions& options, const RenderedFile& rendered)
    {
        const auto& report = rendered.report;
        const auto duration = static_cast<double> (report.length) / rendered.sampleRate;
        const auto speed = rendered.seconds > 0.0 ? juce::String (duration / rendered.seconds, 1) + "x realtime" : juce::String ("instant");
        const auto converted = rendered.inputFormat != rendered.outputFormat ? " from " + describe (rendered.inputFormat) : juce::String();

        return options.output.getFileName() + " (" + juce::String (rendered.sampleRate, 0) + " Hz, "
               + (rendered.numChannels == 1 ? "mono" : "stereo") + ", " + describe (rendered.outputFormat) + converted + ", "
               + juce::String (report.length) + " frames): "
               + "peak " + decibels (report.input.peakDecibels()) + " -> " + decibels (report.output.peakDecibels()) + " dBFS, "
               + "RMS " + decibels (report.input.rmsDecibels()) + " -> " + decibels (report.output.rmsDecibels()) + " dBFS, "
               + "latency " + juce::String (report.latencyRemoved) + " samples removed, "
               + juce::String (rendered.seconds, 2) + " s, " + speed;
    }

    void warnIfClipped (const RenderReport& report, SampleFormat sampleFormat)
    {
        if (! sampleFormat.isFloat && report.output.peak > 1.0f)
            std::cerr << "warning: the output peaks at +" << decibels (report.output.peakDecibels())
                      << " dBFS and is clipped in " << describe (sampleFormat) << "; lower it with --set output=..." << std::endl;
    }
}

RenderedFile renderFile (const RenderOptions& options, const std::function<void (double)>& progress)
{
    HalvekAudioProcessor processor;
    applySettings (processor, options);

    const auto& format = outputFormatFor (options.output);

    if (options.sampleFormat && ! canStore (format, *options.sampleFormat))
        throw UsageError (juce::String (format.name) + " cannot store " + describe (*options.sampleFormat)
                          + " samples; use --bits " + storableChoices (format));

    refuseClashingFiles (options);
    AudioInput input (options.input);

    RenderedFile rendered;
    rendered.sampleRate = input.getSampleRate();
    rendered.numChannels = input.getNumChannels();
    rendered.inputFormat = input.getSampleFormat();
    rendered.outputFormat = options.sampleFormat.value_or (keptFormat (rendered.inputFormat));

    if (! canStore (format, rendered.outputFormat))
        throw RenderFailure (juce::String (format.name) + " cannot store the input's " + describe (rendered.outputFormat)
                             + " samples; choose --bits " + storableChoices (format));

    SafeOutputFile audioFile (options.output, options.force);
    std::optional<SafeOutputFile> stateFile;

    if (options.stateToSave)
        stateFile.emplace (*options.stateToSave, options.force);

    const auto started = juce::Time::getMillisecondCounterHiRes();

    {
        AudioOutput output (audioFile.getDescriptor(), format, rendered.sampleRate, rendered.numChannels, rendered.outputFormat);
        rendered.report = renderAligned (processor, input, output, options.blockSize, progress);
        output.finish();
    }

    rendered.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    if (stateFile)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        stateFile->write (state.getData(), state.getSize());
    }

    SignalCleanup::holdUntilExit();

    if (stateFile)
        stateFile->commit();

    audioFile.commit();
    return rendered;
}

void runRender (const RenderOptions& options)
{
    const auto rendered = [&]
    {
        ProgressBar progressBar;
        return renderFile (options, [&] (double fraction) { progressBar.show (fraction); });
    }();

    warnIfClipped (rendered.report, rendered.outputFormat);
    std::cout << summary (options, rendered) << std::endl;
}
