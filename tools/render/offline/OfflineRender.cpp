/*
 * Runs a processor over a decoded input one block at a time, in place, and passes on output that
 * lines up with it. The same buffer goes from decoder to input meter, processor, format rounding,
 * sink and output meter, so the order of those steps matters. The permission for a measuring
 * thread is read once as a render starts, so it has to be set before.
 */
#include "offline/OfflineRender.h"

#include "files/AudioOutput.h"
#include "loudness/BlockMeters.h"
#include "terminal/Failures.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include <sched.h>

namespace
{
    std::atomic<bool> measuringThreadAllowed { false };

    bool mayUseMoreThanOneCore()
    {
        // Counts the cores this thread may be scheduled on, not those of the machine; a failed
        // call counts as one core.
        cpu_set_t cores;
        return sched_getaffinity (0, sizeof (cores), &cores) == 0 && CPU_COUNT (&cores) > 1;
    }
}

void allowMeasuringOnAnotherThread (bool allowed)
{
    measuringThreadAllowed = allowed;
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

RenderMeasurements renderAligned (HalvekAudioProcessor& processor, AudioInput& input, SampleFormat stored, const RenderedAudioSink& sink,
                                  int blockSize, const std::function<void (double)>& progress)
{
    const auto numChannels = input.getNumChannels();
    prepareProcessor (processor, numChannels, input.getSampleRate(), blockSize);

    BlockMeters meters (numChannels, input.getSampleRate(), blockSize, measuringThreadAllowed && mayUseMoreThanOneCore());
    RenderMeasurements report;
    // Read after preparing, as a processor may set its latency in prepareToPlay.
    report.latencyRemoved = processor.getLatencySamples();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer noMidi;
    juce::int64 written = 0;
    auto leadingToDrop = static_cast<juce::int64> (report.latencyRemoved);
    bool inputEnded = false;

    // Every turn decodes or writes at least one frame or drops part of the latency, so this ends.
    for (;;)
    {
        // Zeros follow a short last read, and whole blocks of them push out the delayed tail.
        buffer.clear();

        if (! inputEnded)
        {
            const auto decoded = input.read (buffer, blockSize);
            inputEnded = decoded < blockSize;
            meters.addInput (buffer, 0, decoded);
            report.length += decoded;
        }

        // An empty input leaves here on the first turn, so the progress below never divides by a
        // zero length.
        if (inputEnded && written == report.length)
            break;

        processor.processBlock (buffer, noMidi);

        // With a latency of 700, blocks of 512 and 1000 frames decoded, the turns drop 512, 188,
        // 0, 0 and keep 0, 324, 512, 164.
        const auto dropped = static_cast<int> (std::min<juce::int64> (leadingToDrop, blockSize));
        leadingToDrop -= dropped;
        const auto kept = static_cast<int> (std::min<juce::int64> (blockSize - dropped, report.length - written));

        if (kept > 0)
        {
            report.renderedPeak = std::max (report.renderedPeak, storeInPlace (buffer, dropped, kept, stored));
            sink (buffer, dropped, kept);
            meters.addOutput (buffer, dropped, kept);
            written += kept;
        }

        // The header may claim too few frames; the larger count keeps the fraction from passing 1.
        const auto expected = std::max (report.length, input.getClaimedLength());
        progress (inputEnded ? static_cast<double> (written) / static_cast<double> (report.length)
                             : static_cast<double> (written) / static_cast<double> (expected));
    }

    processor.releaseResources();
    std::tie (report.input, report.output) = meters.figures();
    report.inputLeftOut = input.getLeftOut();
    return report;
}
