#include "RenderCommand.h"

#include "AudioFiles.h"
#include "Failures.h"
#include "OfflineRender.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"

#include <csignal>
#include <iostream>

namespace
{
    volatile std::sig_atomic_t interrupted = 0;

    // Ctrl-C ends the render at the next block, so the temporary file is removed on the way out.
    void stopAtNextBlock (int)
    {
        interrupted = 1;
    }

    void applySettings (HalvekAudioProcessor& processor, const RenderOptions& options)
    {
        if (options.stateToLoad)
            loadState (processor, *options.stateToLoad);

        for (const auto& [id, text] : options.settings)
            if (const auto note = applySetting (processor, id, text); note.isNotEmpty())
                std::cerr << "note: " << note << std::endl;
    }

    juce::String storableFormats (juce::AudioFormat& format)
    {
        juce::StringArray choices;

        for (const auto& choice : bitsChoices)
            if (canStore (format, choice.format))
                choices.add (choice.text);

        return choices.joinIntoString (" or ");
    }

    void refuseClashingFiles (const RenderOptions& options)
    {
        if (isSameFile (options.input, options.output))
            throw RenderFailure ("the output " + options.output.getFullPathName() + " is the input file; write somewhere else");

        if (const auto& state = options.stateToSave)
            if (*state == options.output || isSameFile (*state, options.output) || isSameFile (*state, options.input))
                throw RenderFailure ("--save-state " + state->getFullPathName() + " would overwrite an audio file");
    }

    juce::String decibels (float value)
    {
        return value < -199.0f ? juce::String ("-inf") : juce::String (value, 1);
    }

    juce::String summary (const RenderOptions& options, const juce::AudioFormatReader& reader,
                          SampleFormat sampleFormat, const RenderReport& report, double seconds)
    {
        const auto duration = static_cast<double> (reader.lengthInSamples) / reader.sampleRate;
        const auto speed = seconds > 0.0 ? juce::String (duration / seconds, 1) + "x realtime" : juce::String ("instant");

        return options.output.getFileName() + " (" + juce::String (reader.sampleRate, 0) + " Hz, "
               + (reader.numChannels == 1 ? "mono" : "stereo") + ", " + describe (sampleFormat) + "): "
               + "peak " + decibels (report.input.peakDecibels()) + " -> " + decibels (report.output.peakDecibels()) + " dBFS, "
               + "RMS " + decibels (report.input.rmsDecibels()) + " -> " + decibels (report.output.rmsDecibels()) + " dBFS, "
               + "latency " + juce::String (report.latencyRemoved) + " samples removed, "
               + juce::String (seconds, 2) + " s, " + speed;
    }

    void warnIfClipped (const RenderReport& report, SampleFormat sampleFormat)
    {
        if (! sampleFormat.isFloat && report.output.peak > 1.0f)
            std::cerr << "warning: the output peaks at +" << decibels (report.output.peakDecibels())
                      << " dBFS and is clipped in " << describe (sampleFormat) << "; lower it with --set output=..." << std::endl;
    }
}

void runRender (const RenderOptions& options)
{
    HalvekAudioProcessor processor;
    applySettings (processor, options);

    auto& format = outputFormatFor (options.output);

    if (options.sampleFormat && ! canStore (format, *options.sampleFormat))
        throw UsageError (format.getFormatName() + " cannot store " + describe (*options.sampleFormat)
                          + " samples; use --bits " + storableFormats (format));

    refuseClashingFiles (options);
    const auto reader = openInput (options.input);
    const auto sampleFormat = options.sampleFormat.value_or (sampleFormatOf (*reader));

    if (! canStore (format, sampleFormat))
        throw RenderFailure (format.getFormatName() + " cannot store the input's " + describe (sampleFormat)
                             + " samples; choose --bits " + storableFormats (format));

    SafeOutputFile audioFile (options.output, options.force);
    std::optional<SafeOutputFile> stateFile;

    if (options.stateToSave)
        stateFile.emplace (*options.stateToSave, options.force);

    std::signal (SIGINT, stopAtNextBlock);
    std::signal (SIGTERM, stopAtNextBlock);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    RenderReport report;

    {
        const auto writer = createWriter (format, audioFile.getTemporaryFile(), reader->sampleRate,
                                          static_cast<int> (reader->numChannels), sampleFormat);
        ProgressBar progressBar;

        report = renderAligned (processor, *reader, *writer, options.blockSize, [&] (double fraction)
        {
            if (interrupted != 0)
                throw RenderFailure ("interrupted; nothing was written");

            progressBar.show (fraction);
        });
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    if (stateFile)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        if (! stateFile->getTemporaryFile().replaceWithData (state.getData(), state.getSize()))
            throw RenderFailure ("cannot write the state file " + options.stateToSave->getFullPathName());

        stateFile->commit();
    }

    audioFile.commit();

    warnIfClipped (report, sampleFormat);
    std::cout << summary (options, *reader, sampleFormat, report, seconds) << std::endl;
}
