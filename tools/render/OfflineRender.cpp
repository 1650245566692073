#include "OfflineRender.h"

#include "AudioFiles.h"
#include "Failures.h"

#include <algorithm>

void SignalLevels::add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            peak = juce::jmax (peak, std::abs (samples[i]));
            sumOfSquares += static_cast<double> (samples[i]) * samples[i];
        }
    }

    numValues += static_cast<juce::int64> (numSamples) * buffer.getNumChannels();
}

float SignalLevels::peakDecibels() const
{
    return juce::Decibels::gainToDecibels (peak, -200.0f);
}

float SignalLevels::rmsDecibels() const
{
    const auto rms = numValues > 0 ? std::sqrt (sumOfSquares / static_cast<double> (numValues)) : 0.0;
    return juce::Decibels::gainToDecibels (static_cast<float> (rms), -200.0f);
}

void prepareProcessor (HalvekAudioProcessor& processor, int numChannels, double sampleRate, int blockSize)
{
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! processor.setBusesLayout (layout))
        throw RenderFailure ("the plug-in does not accept " + juce::String (numChannels) + " channels");

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

RenderReport renderAligned (HalvekAudioProcessor& processor, juce::AudioFormatReader& reader,
                            juce::AudioFormatWriter& writer, int blockSize,
                            const std::function<void (double)>& progress)
{
    const auto numChannels = static_cast<int> (reader.numChannels);
    const auto length = reader.lengthInSamples;

    prepareProcessor (processor, numChannels, reader.sampleRate, blockSize);

    RenderReport report;
    report.latencyRemoved = processor.getLatencySamples();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer noMidi;
    juce::int64 readPosition = 0, written = 0;
    auto leadingToDrop = static_cast<juce::int64> (report.latencyRemoved);

    while (written < length)
    {
        const auto available = static_cast<int> (std::clamp<juce::int64> (length - readPosition, 0, blockSize));
        buffer.clear();

        if (available > 0 && ! reader.read (&buffer, 0, available, readPosition, true, true))
            throw RenderFailure ("cannot decode the input at sample " + juce::String (readPosition));

        report.input.add (buffer, 0, available);
        readPosition += blockSize;

        processor.processBlock (buffer, noMidi);

        const auto dropped = static_cast<int> (std::min<juce::int64> (leadingToDrop, blockSize));
        leadingToDrop -= dropped;
        const auto kept = static_cast<int> (std::min<juce::int64> (blockSize - dropped, length - written));

        if (kept > 0)
        {

            if (! writeRounded (writer, buffer, dropped, kept))
                throw RenderFailure ("cannot write the output (is the disk full?)");

            report.output.add (buffer, dropped, kept);
            written += kept;
        }

        progress (static_cast<double> (written) / static_cast<double> (length));
    }

    processor.releaseResources();
    return report;
}
