/*
 * Measures a render's input and output loudness, either inside add() or on a worker thread. With a
 * worker, add() copies each block into a ring slot and measureQueued() takes the slots in the same
 * order. The two sides share the count of queued blocks under the mutex, while each keeps its own
 * position in the ring. figures() ends the worker before it reads the meters.
 */
#include "loudness/BlockMeters.h"

BlockMeters::BlockMeters (int numChannels, double sampleRate, int blockSize, bool onAnotherThread)
    : input (numChannels, sampleRate), output (numChannels, sampleRate)
{
    if (! onAnotherThread || blockSize > largestQueuedBlock)
        return;

    // Allocated before the worker starts; numSamples in add() must therefore not exceed blockSize.
    for (auto& block : ring)
        block.audio.setSize (numChannels, blockSize);

    worker = std::thread ([this] { measureQueued(); });
}

BlockMeters::~BlockMeters()
{
    stop (true);
}

std::pair<LoudnessFigures, LoudnessFigures> BlockMeters::figures()
{
    // Once the worker is joined, failure and both meters can be read without the lock.
    stop (false);

    if (failure != nullptr)
        std::rethrow_exception (failure);

    return { input.figures(), output.figures() };
}

void BlockMeters::add (LoudnessMeter& meter, const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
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

    // Only this thread writes the slot after the last queued one, and the worker reads no
    // further than queued.
    auto& block = ring[written % ringSize];
    block.meter = &meter;
    block.numSamples = numSamples;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        block.audio.copyFrom (channel, 0, audio, channel, startSample, numSamples);

    ++written;
    bool wake;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        // True only on the step from 15 to 16. Later blocks need no wake, since the worker checks
        // the count before it sleeps.
        wake = ++queued == wakeEvery;
    }

    if (wake)
        blocksQueued.notify_one();
}

void BlockMeters::measureQueued()
{
    size_t read = 0;

    for (;;)
    {
        size_t available;

        {
            std::unique_lock<std::mutex> lock (mutex);
            // Fewer than 16 blocks wait here until more arrive or stop() sets ended, which lets
            // the last partial batch through.
            blocksQueued.wait (lock, [this] { return queued >= wakeEvery || ended; });
            available = queued;

            if (available == 0 || abandoned)
                return;
        }

        // After a failure the blocks are only let go, so that the render never waits for room.
        for (size_t i = 0; i < available; ++i, ++read)
        {
            auto& block = ring[read % ringSize];

            if (failure == nullptr)
            {
                // An exception leaving the thread's function would end the program, so it is kept
                // for figures() to rethrow.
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
            // Subtracted, not zeroed, as add() may have queued more meanwhile: 16 taken and 5
            // added leaves 21 - 16 = 5.
            queued -= available;
        }

        spaceFreed.notify_one();
    }
}

// Ends the worker once it has measured what is queued, or at once when abandoning.
void BlockMeters::stop (bool abandon)
{
    // Also the case when the destructor runs after figures(), which has already joined the worker.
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
