/*
 * Puts one processor under the load of three threads for ten seconds and checks that the audio
 * stays finite. The threads take the processor and the counters by reference and loop until the
 * main thread clears the shared flag. The checks also ask that each loop finished at least one
 * pass, so a thread that never got going cannot pass unnoticed.
 */
#include "AudioChecks.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Three threads as a busy host runs them: audio at 16x, automation of every parameter with
    // gestures, and the session saving and restoring the plug-in's state.
    TEST (Stress, AudioAutomationAndStateAtOnceForTenSeconds)
    {
        HalvekAudioProcessor processor;
        test::setPlain (processor.valueTreeState, oversampleID, 4.0f);
        processor.prepareToPlay (48000.0, 512);

        std::atomic<bool> running { true };
        std::atomic<bool> allFinite { true };
        std::atomic<long> blocks { 0 }, automations { 0 }, restores { 0 };

        std::thread audio ([&]
        {
            // Made once and copied into the buffer on each pass, because processBlock works in
            // place and would otherwise be fed its own output.
            auto signal = test::makeSignal (2, 512, 48000.0, 1.5f);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            while (running)
            {
                buffer.makeCopyOf (signal, true);
                processor.processBlock (buffer, midi);

                // The flag only goes from true to false, so one bad block fails the test however
                // many good ones follow.
                if (! test::allFinite (buffer))
                    allFinite = false;

                ++blocks;
            }
        });

        std::thread automation ([&]
        {
            juce::Random random (7);
            auto& parameters = processor.getParameters();

            while (running)
            {
                for (auto* parameter : parameters)
                {
                    // Host values run from 0 to 1 over choices 0 to 4, so 0.75 is choice 3 and 1.0
                    // is choice 4.
                    const auto isOversample = parameter == processor.valueTreeState.getParameter (oversampleID);
                    parameter->beginChangeGesture();
                    // Oversampling moves between 8x and 16x, so the audio stays at the raised rates.
                    parameter->setValueNotifyingHost (isOversample ? (random.nextBool() ? 1.0f : 0.75f) : random.nextFloat());
                    parameter->endChangeGesture();
                }

                ++automations;
            }
        });

        std::thread session ([&]
        {
            juce::MemoryBlock saved;

            while (running)
            {
                processor.getStateInformation (saved);
                // Automation may have moved on since the save, so this can set parameters back to
                // slightly older values while audio runs.
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
                ++restores;
            }
        });

        std::this_thread::sleep_for (std::chrono::seconds (10));
        running = false;
        // The flag must be cleared before the joins, or they would wait for ever, and the joins
        // must come before the captured locals go out of scope.
        audio.join();
        automation.join();
        session.join();

        EXPECT_TRUE (allFinite);
        EXPECT_GT (blocks.load(), 0);
        EXPECT_GT (automations.load(), 0);
        EXPECT_GT (restores.load(), 0);
    }
}
