/*
 * Drives the plug-in processor through the calls a host makes (layout queries, preparation,
 * parameter changes, played and bypassed blocks, state restore, release) and checks what it
 * reports and the audio it returns. The latency and bypass tests measure against a separate JUCE
 * oversampler built for the same choice, so the processor is not compared with its own figures.
 * Order matters throughout: before prepareToPlay audio passes unchanged and the engine's parameter
 * copies are zero, while later choice changes reach the reported latency only once messages have
 * run. Blocks are processed in place, so tests that compare with the input keep a copy of it.
 */
#include "MessageLoop.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // Gives the layout one bus in each direction, input first. A disabled set still adds a bus,
    // which differs from having no bus at all.
    Layout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        Layout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    }

    // The layout has to match by channel set, not by channel count: two discrete channels are as
    // many as stereo and are still refused.
    TEST (Processor, AcceptsOnlyMatchingMonoOrStereo)
    {
        const auto mono = juce::AudioChannelSet::mono();
        const auto stereo = juce::AudioChannelSet::stereo();
        const auto disabled = juce::AudioChannelSet::disabled();
        const auto discrete = juce::AudioChannelSet::discreteChannels (2);
        const auto surround = juce::AudioChannelSet::create5point1();

        struct Case { Layout layout; bool accepted; };
        // These two layouts leave one bus array empty, so a support check that reads the first bus
        // without looking at the count would be caught here.
        Layout noInputBus;
        noInputBus.outputBuses.add (stereo);
        Layout noOutputBus;
        noOutputBus.inputBuses.add (stereo);

        const Case cases[] = {
            { layout (stereo, stereo), true }, { layout (mono, mono), true },
            { layout (mono, stereo), false }, { layout (stereo, mono), false },
            { layout (disabled, mono), false }, { layout (disabled, stereo), false }, { noInputBus, false },
            { layout (stereo, disabled), false }, { layout (disabled, disabled), false }, { noOutputBus, false },
            { layout (surround, surround), false }, { layout (discrete, discrete), false },
        };

        // One processor can answer for the whole table because isBusesLayoutSupported only asks
        // about a layout and does not apply it.
        HalvekAudioProcessor processor;
        for (size_t i = 0; i < std::size (cases); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (processor.isBusesLayoutSupported (cases[i].layout), cases[i].accepted);
        }
    }

    // These answers are read from a processor that was never prepared, so the zero latency and the
    // two channels each way are its state straight after construction.
    TEST (Processor, AnswersTheHostsConstantQuestions)
    {
        HalvekAudioProcessor processor;
        EXPECT_EQ (processor.getName(), "Corvane Mastering Tape Saturator");
        EXPECT_FALSE (processor.acceptsMidi());
        EXPECT_FALSE (processor.producesMidi());
        EXPECT_FALSE (processor.isMidiEffect());
        EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
        EXPECT_TRUE (processor.hasEditor());
        EXPECT_EQ (processor.getNumPrograms(), 1);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (0), "Untitled");
        // Without a bypass parameter, JUCE's plug-in wrappers bypass by calling
        // processBlockBypassed, the path the bypass tests below call directly.
        EXPECT_EQ (processor.getBypassParameter(), nullptr);
        EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
        EXPECT_EQ (processor.getLatencySamples(), 0);
        EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    }

    // The engine reads its own atomic copies of the parameters. Preparation fills them, here with
    // the defaults of 100 for mix and 50 for texture, and afterwards a change must reach them
    // without another prepareToPlay.
    TEST (Processor, EngineCopiesStayZeroUntilPreparedThenFollowEveryChange)
    {
        HalvekAudioProcessor processor;
        EXPECT_EQ (processor.engine.mix.load(), 0.0f);
        EXPECT_EQ (processor.engine.texture.load(), 0.0f);

        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor.engine.mix.load(), 100.0f);
        EXPECT_EQ (processor.engine.texture.load(), 50.0f);

        // Drive and output may be off by the 4 ULP that EXPECT_FLOAT_EQ allows, but the colour is
        // a choice and must arrive as exactly 2.
        test::setPlain (processor, { { driveID, 6.0f }, { colorID, 2.0f }, { outputID, -3.5f } });
        EXPECT_FLOAT_EQ (processor.engine.drive.load(), 6.0f);
        EXPECT_EQ (processor.engine.color.load(), 2.0f);
        EXPECT_FLOAT_EQ (processor.engine.output.load(), -3.5f);
    }

    // What a freshly built oversampler of the choice reports, as JUCE computes it.
    int latencyOfChoice (int choice)
    {
        // Choice 0 means no oversampling, so there is no filter to cause a delay and no reference
        // to build.
        if (choice == 0)
            return 0;

        // JUCE takes the factor as a power of two, so choice 1 is 2x and choice 4 is 16x. The
        // filter type and quality have to equal the processor's, or the two latencies would
        // differ.
        juce::dsp::Oversampling<float> reference (2, (size_t) choice, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        reference.initProcessing (512);
        // The half-band IIR filters delay by a fraction of a sample. With integer latency on, JUCE
        // adds a further fractional delay that brings the total to a whole number, the only kind a
        // host can be told.
        reference.setUsingIntegerLatency (true);
        return (int) reference.getLatencyInSamples();
    }

    // The same processor is prepared again for each choice, and 0 comes last so that a latency
    // left over from choice 4 would show. The check for a positive reference keeps the comparison
    // from passing as zero against zero.
    TEST (Processor, ReportsTheLatencyOfTheOversamplerChosenAtPreparation)
    {
        HalvekAudioProcessor processor;

        for (const auto choice : { 1, 2, 3, 4, 0 })
        {
            SCOPED_TRACE (choice);
            test::setPlain (processor.valueTreeState, oversampleID, (float) choice);
            processor.prepareToPlay (48000.0, 512);
            if (choice > 0)
                EXPECT_GT (latencyOfChoice (choice), 0);
            EXPECT_EQ (processor.getLatencySamples(), latencyOfChoice (choice));
        }
    }

    // Records on which thread the host hears of each latency change.
    struct LatencyListener : juce::AudioProcessorListener
    {
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Other changes to the processor are ignored; a latency change adds one only if it
            // arrives away from the message thread.
            if (details.latencyChanged)
                offMessageThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        // Atomic because the callback could run on another thread, which is the very case being
        // counted.
        std::atomic<int> offMessageThread { 0 };
    };

    // Changes the choice from a second thread, as automation or a state restore may, and expects
    // the new latency to be reported from the message thread while the processor stays prepared.
    TEST (Processor, ReportsEachNewChoicesLatencyOnTheMessageThreadWithoutPreparation)
    {
        // The states come from separate processors, so restoring one changes the choice without
        // any parameter call on the processor under test.
        std::array<juce::MemoryBlock, 5> savedStates;
        for (int choice = 0; choice < 5; ++choice)
        {
            HalvekAudioProcessor saved;
            test::setPlain (saved.valueTreeState, oversampleID, (float) choice);
            saved.getStateInformation (savedStates[(size_t) choice]);
        }

        using Change = std::function<void (HalvekAudioProcessor&, int choice)>;
        const std::pair<const char*, Change> changes[] {
            { "automation", [] (HalvekAudioProcessor& processor, int choice)
                            { test::setPlain (processor.valueTreeState, oversampleID, (float) choice); } },
            { "state restore", [&] (HalvekAudioProcessor& processor, int choice)
                               { const auto& state = savedStates[(size_t) choice];
                                 processor.setStateInformation (state.getData(), (int) state.getSize()); } },
        };

        for (const auto& [name, change] : changes)
        {
            SCOPED_TRACE (name);
            HalvekAudioProcessor processor;
            LatencyListener listener;
            processor.addListener (&listener);
            processor.prepareToPlay (48000.0, 512);

            // Each choice differs from the one before, so every step needs a fresh report. The end
            // goes from the highest choice to none and straight back.
            for (const auto choice : { 1, 2, 3, 4, 0, 4 })
            {
                SCOPED_TRACE (choice);
                // The init-capture gives the structured binding a name of its own, since C++17
                // lambdas cannot capture a structured binding directly.
                std::thread other ([&, &apply = change] { apply (processor, choice); });
                // Joining first means the change is complete before messages run, so the wait
                // below is only for the report and not for the other thread.
                other.join();
                EXPECT_TRUE (test::runMessagesUntil ([&] { return processor.getLatencySamples() == latencyOfChoice (choice); }))
                    << "reports " << processor.getLatencySamples();
            }

            EXPECT_EQ (listener.offMessageThread, 0);
            // The listener is destroyed before the processor, being declared after it, so it must
            // be removed while both exist.
            processor.removeListener (&listener);
        }
    }

    TEST (Processor, ChoiceChangesBeforePreparationOrAfterReleaseReportNothingStale)
    {
        HalvekAudioProcessor processor;

        // Nothing plays yet, so nothing has a latency; preparation then reports the choice made meanwhile.
        test::setPlain (processor.valueTreeState, oversampleID, 4.0f);
        // The condition is never met, so messages run for the full waiting time and a report
        // wrongly queued by the change has its chance to arrive.
        test::runMessagesUntil ([] { return false; });
        EXPECT_EQ (processor.getLatencySamples(), 0);
        processor.prepareToPlay (48000.0, 512);
        EXPECT_EQ (processor.getLatencySamples(), latencyOfChoice (4));

        // Released, the oversamplers stay: the report keeps following the choice for the next start.
        processor.releaseResources();
        for (const auto choice : { 0, 2 })
        {
            test::setPlain (processor.valueTreeState, oversampleID, (float) choice);
            EXPECT_TRUE (test::runMessagesUntil ([&] { return processor.getLatencySamples() == latencyOfChoice (choice); }));
        }

        // A new sample rate and block size must leave the figure alone, because the latency is
        // counted in host samples and depends on the choice only.
        processor.prepareToPlay (96000.0, 128);
        EXPECT_EQ (processor.getLatencySamples(), latencyOfChoice (2));
    }

    // Host blocks with the host's bypass on or off, switched between blocks: odd lengths, some
    // shorter than any latency, so that a bypassed block starts from audio a played block heard.
    struct HostBlock { int length; bool bypassed; };
    // The lengths add up to 996, with bypassed stretches at 200 to 300, 369 to 497 and 498 to 756.
    // The test below relies on this shape: the first bypassed sample lies further in than any
    // latency, no block exceeds the prepared 256, and the last block is played and longer than
    // 140.
    const HostBlock toggledBlocks[] { { 200, false }, { 3, true }, { 97, true }, { 64, false }, { 5, false },
                                      { 128, true }, { 1, false }, { 2, true }, { 256, true }, { 240, false } };

    void play (HalvekAudioProcessor& processor, juce::AudioBuffer<float>& audio)
    {
        juce::MidiBuffer midi;
        int start = 0;

        for (const auto& block : toggledBlocks)
        {
            // The view points into the caller's channels, so each block overwrites its own stretch
            // of audio.
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, block.length);
            block.bypassed ? processor.processBlockBypassed (view, midi) : processor.processBlock (view, midi);
            start += block.length;
        }
    }

    // Root mean square of played minus the input delayed by lag, over [start, end).
    double errorAtLag (const juce::AudioBuffer<float>& played, const juce::AudioBuffer<float>& input, int lag, int start, int end)
    {
        double sum = 0.0;

        // The caller must keep start at or above lag, and end minus lag within the input, since
        // neither index is checked.
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            for (int i = start; i < end; ++i)
                sum += juce::square ((double) played.getSample (channel, i) - input.getSample (channel, i - lag));

        return std::sqrt (sum / (input.getNumChannels() * (end - start)));
    }

    // Bypassed blocks must equal the delayed input bit for bit. Played blocks have been through
    // the oversampling filters, which alter the waveform, so for them the test only asks which
    // delay fits best.
    TEST (Processor, BypassedBlocksAreTheInputDelayedAsMuchAsPlayedOnes)
    {
        for (int choice = 0; choice <= 4; ++choice)
        {
            SCOPED_TRACE ("choice " + juce::String (choice));
            const auto latency = latencyOfChoice (choice);

            // All dry, so played blocks are the input through the oversampler alone.
            HalvekAudioProcessor processor;
            test::setPlain (processor, { { oversampleID, (float) choice }, { mixID, 0.0f } });
            processor.prepareToPlay (48000.0, 256);
            ASSERT_EQ (processor.getLatencySamples(), latency);

            const auto input = test::makeSignal (2, std::accumulate (std::begin (toggledBlocks), std::end (toggledBlocks), 0,
                                                                     [] (int sum, const HostBlock& block) { return sum + block.length; }));
            auto played = input;
            play (processor, played);

            int mismatches = 0, start = 0;

            for (const auto& block : toggledBlocks)
            {
                // Testing block.bypassed in the loop condition skips played blocks. The index i -
                // latency may reach back into an earlier block, so the delay has to have heard
                // played audio too.
                for (int i = start; block.bypassed && i < start + block.length; ++i)
                    for (int channel = 0; channel < 2; ++channel)
                        mismatches += played.getSample (channel, i) == input.getSample (channel, i - latency) ? 0 : 1;

                start += block.length;
            }

            EXPECT_EQ (mismatches, 0);

            // Played blocks, past the oversampler's start and past the return from bypass, are
            // nearest the input at the same delay.
            for (const auto [from, to] : { std::pair { 100, 200 }, std::pair { start - 140, start } })
            {
                SCOPED_TRACE ("samples " + juce::String (from) + " to " + juce::String (to));
                const auto atLatency = errorAtLag (played, input, latency, from, to);
                EXPECT_LT (atLatency, errorAtLag (played, input, latency + 1, from, to));

                // With no latency the lag would be -1, and the last range would read input sample
                // 996, one past the end.
                if (latency > 0)
                    EXPECT_LT (atLatency, errorAtLag (played, input, latency - 1, from, to));
            }
        }
    }

    // The delay must follow the choice at the next block, even though this test runs no messages
    // and does not prepare again.
    TEST (Processor, BypassUsesTheLatencyOfTheChoiceInUseAndPassesAudioBeforePreparation)
    {
        juce::MidiBuffer midi;
        HalvekAudioProcessor processor;
        const auto input = test::makeSignal (2, 300);
        auto audio = input;
        processor.processBlockBypassed (audio, midi);
        EXPECT_TRUE (test::bitIdentical (audio, input));

        processor.prepareToPlay (48000.0, 100);
        test::setPlain (processor.valueTreeState, oversampleID, 4.0f);

        for (int start = 0; start < 300; start += 100)
        {
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, 100);
            processor.processBlockBypassed (view, midi);

            // The change comes after the second block, so samples 100 to 200 use choice 4 and
            // samples 200 to 300 use choice 1. The first block is left unchecked because its
            // delayed samples would start before the input does.
            if (start == 100)
                test::setPlain (processor.valueTreeState, oversampleID, 1.0f);
        }

        // Each block delayed by the latency of the choice in use for it, before the host hears of it.
        for (const auto [start, latency] : { std::pair { 100, latencyOfChoice (4) }, std::pair { 200, latencyOfChoice (1) } })
            for (int i = start; i < start + 100; ++i)
                ASSERT_EQ (audio.getSample (1, i), input.getSample (1, i - latency)) << "sample " << i;
    }

    TEST (Processor, EngineRunsAtTheHostRateOrSixteenTimesIt)
    {
        for (const auto [choice, factor] : { std::pair { 0, 1 }, std::pair { 1, 2 }, std::pair { 4, 16 } })
        {
            SCOPED_TRACE (choice);
            HalvekAudioProcessor processor;
            test::setPlain (processor.valueTreeState, oversampleID, (float) choice);
            processor.prepareToPlay (48000.0, 128);

            auto buffer = test::makeSignal (2, 100);
            test::processInBlocks (processor, buffer, 100);
            // The dry buffer has the size of the block the engine last worked on, so 100 host
            // samples at choice 4 must give 1600, not a figure based on the prepared 128.
            EXPECT_EQ (processor.engine.dryBuffer.getNumSamples(), 100 * factor);
            EXPECT_EQ (processor.engine.dryBuffer.getNumChannels(), 2);
        }
    }

    TEST (Processor, ZeroLengthBlockLeavesTheEngineAlone)
    {
        HalvekAudioProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        auto buffer = test::makeSignal (2, 64);
        test::processInBlocks (processor, buffer, 64);

        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        processor.processBlock (empty, midi);
        // Still 64 from the block before: had the engine run on the empty block, its dry buffer
        // would have shrunk to 0.
        EXPECT_EQ (processor.engine.dryBuffer.getNumSamples(), 64);
    }

    // Accepts any layout, to reach the block loop's handling of outputs without inputs.
    struct AnyLayoutProcessor : HalvekAudioProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };

    TEST (Processor, ClearsOutputsThatHaveNoInput)
    {
        AnyLayoutProcessor processor;
        ASSERT_TRUE (processor.setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
        processor.prepareToPlay (48000.0, 256);

        // Both channels start with signal, so the right one can only end up silent if the
        // processor clears it.
        auto buffer = test::makeSignal (2, 256);
        test::processInBlocks (processor, buffer, 256);
        EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f); // cleared, then silence through colour "N"
    }

    // Builds its input anew at each call, so comparing two renders relies on makeSignal returning
    // the same signal for the same arguments.
    juce::AudioBuffer<float> render (HalvekAudioProcessor& processor, int blockSize, int numSamples = 4000)
    {
        auto buffer = test::makeSignal (2, numSamples, 48000.0, 1.2f);
        test::processInBlocks (processor, buffer, blockSize);
        return buffer;
    }

    // Moves the settings away from neutral and mixes in 30% dry signal, so a difference in either
    // path would show in the output. Oversampling choice 2 is 4x.
    std::map<juce::String, float> richSettings()
    {
        return { { driveID, 9.0f }, { textureID, 80.0f }, { colorID, 1.0f }, { oversampleID, 2.0f }, { mixID, 70.0f }, { inputID, 2.0f } };
    }

    // Any filter or oversampler memory surviving the second prepareToPlay would colour the start
    // of the second render and break the bit-for-bit match.
    TEST (Processor, PreparingAgainStartsAfresh)
    {
        HalvekAudioProcessor processor;
        test::setPlain (processor, richSettings());

        processor.prepareToPlay (48000.0, 256);
        const auto first = render (processor, 256);
        processor.prepareToPlay (48000.0, 256);
        const auto second = render (processor, 256);
        EXPECT_TRUE (test::bitIdentical (first, second));
    }

    // A host may send more than it announced. Since 1000 is 15 times 64 plus 40, the first large
    // block ends inside the regular run's sixteenth block, so the output must not depend on where
    // blocks are cut.
    TEST (Processor, OversizedBlocksEqualPreparedSizeBlocks)
    {
        for (const auto choice : { 0.0f, 2.0f, 4.0f })
        {
            SCOPED_TRACE (choice);
            HalvekAudioProcessor sliced, regular;
            for (auto* processor : { &sliced, &regular })
            {
                test::setPlain (*processor, richSettings());
                // Has to follow richSettings, which sets the oversampling choice itself.
                test::setPlain (processor->valueTreeState, oversampleID, choice);
                processor->prepareToPlay (48000.0, 64);
            }

            EXPECT_TRUE (test::bitIdentical (render (sliced, 1000), render (regular, 64)));
        }
    }

    TEST (Processor, PassesAudioThroughBeforePreparation)
    {
        HalvekAudioProcessor processor;
        test::setPlain (processor, richSettings());
        const auto original = test::makeSignal (2, 512);
        auto buffer = original;
        test::processInBlocks (processor, buffer, 512);
        EXPECT_TRUE (test::bitIdentical (buffer, original));
    }

    TEST (Processor, RandomSettingsAndBlockSizesGiveFiniteNormalOutput)
    {
        // A fixed seed makes failures repeatable, but one sequence runs through all the
        // combinations, so running a single one alone would draw different values.
        juce::Random random (20261218);

        // 8 and 22.05 kHz put the highest colour bands above half the sample rate.
        for (const auto sampleRate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0 })
            for (int choice = 0; choice <= 4; ++choice)
                for (int color = 0; color <= 3; ++color)
                {
                    SCOPED_TRACE (juce::String (sampleRate) + " Hz, choice " + juce::String (choice) + ", colour " + juce::String (color));
                    HalvekAudioProcessor processor;
                    test::setPlain (processor, { { oversampleID, (float) choice }, { colorID, (float) color } });
                    processor.prepareToPlay (sampleRate, 1024);

                    auto signal = test::makeSignal (2, 6000, sampleRate, 2.0f, random.nextInt64());
                    juce::MidiBuffer midi;
                    for (int start = 0; start < signal.getNumSamples();)
                    {
                        // These are normalised values from 0 to 1, so each parameter can land
                        // anywhere in its range, and it jumps anew before every block.
                        for (const auto* id : { &inputID, &driveID, &textureID, &mixID, &outputID })
                            processor.valueTreeState.getParameter (*id)->setValueNotifyingHost (random.nextFloat());

                        // Gives 1 to 1024 samples, cut to what remains, so a block is never empty
                        // and never above the prepared size.
                        const auto length = juce::jmin (1 + random.nextInt (1024), signal.getNumSamples() - start);
                        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, start, length);
                        processor.processBlock (view, midi);
                        start += length;
                    }

                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < signal.getNumSamples(); ++i)
                        {
                            // Infinities, NaNs and subnormals all fail. Exact zero is allowed, but
                            // values that decay towards it must not linger as subnormals, which
                            // are slow on many processors.
                            const auto kind = std::fpclassify (signal.getSample (channel, i));
                            ASSERT_TRUE (kind == FP_ZERO || kind == FP_NORMAL) << "sample " << i;
                        }
                }
    }
}
