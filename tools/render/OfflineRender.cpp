#include "OfflineRender.h"

#include "Failures.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>

#include <sched.h>

namespace
{
    std::atomic<bool> measuringThreadAllowed { false };

    bool mayUseMoreThanOneCore()
    {
        cpu_set_t cores;
        return sched_getaffinity (0, sizeof (cores), &cores) == 0 && CPU_COUNT (&cores) > 1;
    }

    // The input's and the output's meters, fed the blocks in order: directly, or on a thread of
    // their own through a ring of copies. Either way each meter sees the same frames in the same
    // blocks, so its figures are the same.
    class BlockMeters
    {
    public:
        BlockMeters (int numChannels, double sampleRate, int blockSize, bool onAnotherThread)
            : input (numChannels, sampleRate), output (numChannels, sampleRate)
        {
            if (! onAnotherThread || blockSize > largestQueuedBlock)
                return;

            for (auto& block : ring)
                block.audio.setSize (numChannels, blockSize);

            worker = std::thread ([this] { measureQueued(); });
        }

        ~BlockMeters()
        {
            stop (true);
        }

        // The blocks are copied before anything else can change them.
        void addInput (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)  { add (input, audio, startSample, numSamples); }
        void addOutput (const juce::AudioBuffer<float>& audio, int startSample, int numSamples) { add (output, audio, startSample, numSamples); }

        // Waits for everything queued to be measured; throws what a meter threw.
        std::pair<LoudnessFigures, LoudnessFigures> figures()
        {
            stop (false);

            if (failure != nullptr)
                std::rethrow_exception (failure);

            return { input.figures(), output.figures() };
        }

    private:
        struct Block
        {
            LoudnessMeter* meter = nullptr;
            juce::AudioBuffer<float> audio;
            int numSamples = 0;
        };

        // Enough to ride out a slow moment of either side, in at most 2 MB (larger blocks are
        // measured where they are rendered); the worker is woken a batch at a time, not for every block.
        static constexpr size_t ringSize = 64, wakeEvery = 16;
        static constexpr int largestQueuedBlock = 4096;

        void add (LoudnessMeter& meter, const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
        {
            if (! worker.joinable())
            {
                meter.add (audio, startSample, numSamples);
                return;
            }

            {
                std::unique_lock<std::mutex> lock (mutex);
                spaceFreed.wait (lock, [this] { return queued < ringSize; });
            }

            // Only this thread writes the slot after the last queued one, and the worker reads
            // no further than queued.
            auto& block = ring[written % ringSize];
            block.meter = &meter;
            block.numSamples = numSamples;

            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                block.audio.copyFrom (channel, 0, audio, channel, startSample, numSamples);

            ++written;
            bool wake;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                wake = ++queued == wakeEvery;
            }

            if (wake)
                blocksQueued.notify_one();
        }

        void measureQueued()
        {
            size_t read = 0;

            for (;;)
            {
                size_t available;

                {
                    std::unique_lock<std::mutex> lock (mutex);
                    blocksQueued.wait (lock, [this] { return queued >= wakeEvery || ended; });
                    available = queued;

                    if (available == 0 || abandoned)
                        return;
                }

                for (size_t i = 0; i < available; ++i, ++read)
                {
                    auto& block = ring[read % ringSize];

                    if (failure == nullptr)
                    {
                        try
                        {
                            block.meter->add (block.audio, 0, block.numSamples);
                        }
                        catch (...)
                        {
                            failure = std::current_exception();
                        }
                    }
                }

                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    queued -= available;
                }

                spaceFreed.notify_one();
            }
        }

        // Ends the worker once it has measured what is queued, or at once when abandoning.
        void stop (bool abandon)
        {
            if (! worker.joinable())
                return;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                ended = true;
                abandoned = abandon;
            }

            blocksQueued.notify_one();
            worker.join();
        }

        LoudnessMeter input, output;
        std::array<Block, ringSize> ring;
        size_t written = 0, queued = 0;
        bool ended = false, abandoned = false;
        std::exception_ptr failure; // the worker's, read once it has ended
        std::mutex mutex;
        std::condition_variable blocksQueued, spaceFreed;
        std::thread worker;
    };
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

RenderReport renderAligned (HalvekAudioProcessor& processor, AudioInput& input, const RenderedAudioSink& sink, int blockSize,
                            const std::function<void (double)>& progress)
{
    const auto numChannels = input.getNumChannels();
    prepareProcessor (processor, numChannels, input.getSampleRate(), blockSize);

    BlockMeters meters (numChannels, input.getSampleRate(), blockSize, measuringThreadAllowed && mayUseMoreThanOneCore());
    RenderReport report;
    report.latencyRemoved = processor.getLatencySamples();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer noMidi;
    juce::int64 written = 0;
    auto leadingToDrop = static_cast<juce::int64> (report.latencyRemoved);
    bool inputEnded = false;

    // Every turn decodes or writes at least one frame or drops part of the latency, so this ends.
    for (;;)
    {
        buffer.clear();

        if (! inputEnded)
        {
            const auto decoded = input.read (buffer, blockSize);
            inputEnded = decoded < blockSize;
            meters.addInput (buffer, 0, decoded);
            report.length += decoded;
        }

        if (inputEnded && written == report.length)
            break;

        processor.processBlock (buffer, noMidi);

        const auto dropped = static_cast<int> (std::min<juce::int64> (leadingToDrop, blockSize));
        leadingToDrop -= dropped;
        const auto kept = static_cast<int> (std::min<juce::int64> (blockSize - dropped, report.length - written));

        if (kept > 0)
        {
            sink (buffer, dropped, kept);
            meters.addOutput (buffer, dropped, kept);
            written += kept;
        }

        const auto expected = std::max (report.length, input.getClaimedLength());
        progress (inputEnded ? static_cast<double> (written) / static_cast<double> (report.length)
                             : static_cast<double> (written) / static_cast<double> (expected));
    }

    processor.releaseResources();
    std::tie (report.input, report.output) = meters.figures();
    return report;
}
