/*
 * Gives the tests two ways to the same result: runRenderer() starts the real program on files,
 * while processInProcess() runs the processor directly on a buffer. Both can take the same
 * Settings, as text through argumentsFor() or through apply(), and largestDifference() then
 * compares the audio. The signal and file helpers supply the input and read back what was
 * rendered.
 */
#include "RenderTestSupport.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

ProgramRun runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { CORVANE_RENDER_PROGRAM };
    command.addArray (arguments);

    juce::ChildProcess process;
    ProgramRun run;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Reading comes before waiting: it goes on until the child closes its output, whereas a child
    // with a full pipe would never end if it were only waited for.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

// The fixed seed makes every call with the same arguments return the same samples. Channels differ
// in their low tone, 110 Hz and 130 Hz for the first two, so swapped channels show up. The peak
// stays below 0.45 + 0.25 + 0.01 = 0.71, clear of full scale.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    juce::Random noise (42);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / 44100.0;
            const auto value = 0.45 * std::sin (juce::MathConstants<double>::twoPi * (110.0 + 20.0 * channel) * t)
                               + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 2750.0 * t)
                               + 0.02 * (noise.nextDouble() - 0.5);
            signal.setSample (channel, i, static_cast<float> (value));
        }

    return signal;
}

namespace
{
    juce::AudioFormatManager& formats()
    {
        static juce::AudioFormatManager manager;

        // The manager is shared by all calls, so the formats are registered just the first time.
        if (manager.getNumKnownFormats() == 0)
            manager.registerBasicFormats();

        return manager;
    }
}

void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    // juce::FileOutputStream appends to an existing file, which would leave the old contents in
    // front of the new header.
    file.deleteFile();
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr);

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned int> (audio.getNumChannels()),
                                                                              bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // A writer that was created owns the stream, so the unique_ptr lets go of it here; before the
    // check, a failed creation would have leaked it.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

AudioFile readAudioFile (const juce::File& file)
{
    AudioFile result;
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));

    // An unreadable file gives a default AudioFile with no samples, not a test failure, so callers
    // have to check what they got.
    if (reader == nullptr)
        return result;

    result.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&result.samples, 0, result.samples.getNumSamples(), 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bits = static_cast<int> (reader->bitsPerSample);
    result.isFloat = reader->usesFloatingPointData;
    result.formatName = reader->getFormatName();
    return result;
}

namespace
{
    void apply (HalvekAudioProcessor& processor, const Settings& settings)
    {
        for (const auto& [id, text] : settings)
        {
            auto* parameter = processor.valueTreeState.getParameter (id);
            // Hosts set parameters in the range 0 to 1, so the text, such as "6" for drive, is
            // converted first. The id must exist, as the pointer is used unchecked.
            parameter->setValueNotifyingHost (parameter->getValueForText (text));
        }
    }
}

juce::AudioBuffer<float> processInProcess (const Settings& settings, const juce::AudioBuffer<float>& input, double sampleRate)
{
    constexpr int roomForLatency = 1024;
    const auto numChannels = input.getNumChannels();
    const auto length = input.getNumSamples();

    HalvekAudioProcessor processor;
    apply (processor, settings);

    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    processor.setBusesLayout ({ { channelSet }, { channelSet } });
    // The whole input goes through as one block, so the prepared size must also cover the latency,
    // which may be up to 1024 samples.
    processor.prepareToPlay (sampleRate, length + roomForLatency);

    const auto latency = processor.getLatencySamples();
    juce::AudioBuffer<float> padded (numChannels, length + latency);
    padded.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        padded.copyFrom (channel, 0, input, channel, 0, length);

    juce::MidiBuffer noMidi;
    processor.processBlock (padded, noMidi);

    juce::AudioBuffer<float> aligned (numChannels, length);

    // Drops the delay at the front: with 3000 samples and a latency of 100, samples 100 to 3099 of
    // the padded block are kept, so the result lines up with the input.
    for (int channel = 0; channel < numChannels; ++channel)
        aligned.copyFrom (channel, 0, padded, channel, latency, length);

    return aligned;
}

juce::MemoryBlock stateWith (const Settings& settings)
{
    HalvekAudioProcessor processor;
    apply (processor, settings);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Infinity fails every finite tolerance, so a wrong shape cannot pass as a small difference.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

// Turns the pair "drive" and "6" into "--set=drive=6".
juce::StringArray argumentsFor (const Settings& settings)
{
    juce::StringArray arguments;

    for (const auto& [id, text] : settings)
        arguments.add ("--set=" + id + "=" + text);

    return arguments;
}
