// Kept in its own program so that it can be built and run under ThreadSanitizer alone.

#include "AudioChecks.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    juce::MemoryBlock stateWith (const ParameterValues& values)
    {
        HalvekAudioProcessor source;
        setValues (source, values);
        return saveState (source);
    }

    // The expected values come from a restore on an idle processor, not from the literals, because
    // a value may be rounded on its way through a parameter. That lets the test compare exactly.
    ParameterValues valuesRestoredFrom (const juce::MemoryBlock& block)
    {
        HalvekAudioProcessor target;
        restoreState (target, block);
        return treeValues (target);
    }
}

TEST (StateConcurrency, SaveAndRestoreWhileAudioRuns)
{
    constexpr int blockSize = 512;

    // Two complete states that differ in every parameter; the first selects 2x.
    const std::array<juce::MemoryBlock, 2> blocks { stateWith ({ 6.0f, 18.0f, 10.0f, 1.0f, 1.0f, 100.0f, -3.0f }),
                                                    stateWith ({ -6.0f, 3.0f, 90.0f, 2.0f, 3.0f, 30.0f, 2.0f }) };
    const std::array<ParameterValues, 2> expected { valuesRestoredFrom (blocks[0]), valuesRestoredFrom (blocks[1]) };

    HalvekAudioProcessor processor;
    restoreState (processor, blocks[0]);
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksProcessed { 0 }, blocksNotFinite { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! stop)
        {
            // processBlock works in place, so the buffer is filled anew each time, with noise
            // between -0.8 and 0.8.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

            processor.processBlock (buffer, midi);

            if (! test::allFinite (buffer))
                ++blocksNotFinite;

            ++blocksProcessed;
        }
    });

    // Without this wait the first restores could run before the audio thread has started.
    while (blocksProcessed == 0)
        std::this_thread::yield();

    int restores = 0, partialRestores = 0, changedSaves = 0;

    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
         std::chrono::steady_clock::now() < end; ++restores)
    {
        const auto which = static_cast<size_t> (restores % 2);
        restoreState (processor, blocks[which]);

        // Both copies must hold the whole of the restored state as soon as the call returns; a
        // mixture of the two states matches neither expectation.
        if (treeValues (processor) != expected[which] || engineValues (processor) != expected[which])
            ++partialRestores;

        if (saveState (processor) != blocks[which])
            ++changedSaves;
    }

    // The thread uses these locals by reference and loops until stop is set, so the flag comes
    // first and the join must follow before they go out of scope.
    stop = true;
    audio.join();

    EXPECT_EQ (partialRestores, 0) << "of " << restores << " restores";
    EXPECT_EQ (changedSaves, 0) << "of " << restores << " saves";
    EXPECT_EQ (blocksNotFinite, 0) << "of " << blocksProcessed << " blocks";
    // Guards against a pass in which hardly anything overlapped.
    EXPECT_GT (restores, 100);
    EXPECT_GT (blocksProcessed, 100);
}
