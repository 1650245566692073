// Costs of the plug-in's processBlock against references measured in the same run: the same audio
// path on JUCE's filters and oversamplers, the baseline chain, JUCE's oversampler alone and Calf
// Saturator, a peer hosted through lilv. Prints Google Benchmark's report, then a table of medians
// and the target ratios (also written to the file given by --table_out=PATH).

#include "BaselineSaturator.h"
#include "ChainSettings.h"
#include "JuceReferenceChain.h"
#include "LilvPeer.h"
#include "Parameters.h"
#include "PinkNoise.h"
#include "meters/LevelMeter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // A frame is one sample of both channels together, so the per-frame costs cover the stereo
    // pair and are not divided by this count.
    constexpr int numChannels = 2;
    constexpr float driveDecibels = 6.0f;

    constexpr auto calfSaturatorUri = "http://calf.sourceforge.net/plugins/Saturator";

    // The plain chain and the costliest colour, "R", each at every oversampling choice. Functions,
    // as the ID globals they look up may not exist yet while this file's statics are made.
    const juce::StringArray& colourNames()
    {
        static const auto& colours = parameterFacts (colorID).choiceNames;
        static const juce::StringArray names { colours[0], colours[1] };
        return names;
    }

    const juce::StringArray& oversamplingNames()
    {
        static const auto names = parameterFacts (oversampleID).choices();
        return names;
    }

    // Pink noise at -12 dBFS RMS, fed to every benchmark block by block, round and round.
    class NoiseFeed
    {
    public:
        // Overwrites the whole block with the next stretch of noise. The block must hold
        // numChannels channels of blockSize samples, as the one in run does.
        void next (juce::AudioBuffer<float>& block)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, noise, channel, position, blockSize);

            // The noise is asked for at 128 whole blocks, 65536 samples, so the wrap falls exactly
            // on its end and no copy runs past it: from 65024 the next position is 65536 % 65536 =
            // 0. A length that is not a multiple of blockSize would break this.
            position = (position + blockSize) % noise.getNumSamples();
        }

    private:
        static const juce::AudioBuffer<float>& sharedNoise()
        {
            // Made once, at the first feed, and then shared, so every benchmark hears the same
            // samples. Each feed keeps its own position and starts at 0.
            static const auto noise = makePinkNoise (numChannels, 128 * blockSize, -12.0f, 20240611);
            return noise;
        }

        const juce::AudioBuffer<float>& noise = sharedNoise();
        int position = 0;
    };

    // Call after the timing loop. Google Benchmark multiplies these counters by the iterations and
    // divides by the elapsed time. If a block takes 10.24 µs, 512 frames give 20 ns a frame once
    // inverted. MedianCollector reads both counters back by these names.
    void reportPerFrame (benchmark::State& state)
    {
        using Counter = benchmark::Counter;
        // The inverted rate of frames is the time per stereo frame.
        state.counters["frame_time"] = Counter (blockSize, Counter::kIsIterationInvariantRate | Counter::kInvert);
        // Seconds of audio per second of processing: a block lasts 512 / 48000 = 10.67 ms, so one
        // done in 10.24 µs runs at about 1042 times real time.
        state.counters["realtime"] = Counter (blockSize / sampleRate, Counter::kIsIterationInvariantRate);
    }

    // The timing loop that all the benchmarks share. Timing starts with the first pass of the
    // loop, so what the callers construct and prepare beforehand, and the buffer and feed here,
    // are left out of the figures.
    template <typename ProcessBlock>
    void run (benchmark::State& state, ProcessBlock&& processBlock)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        NoiseFeed feed;

        for (auto _ : state)
        {
            // Refilled on each pass because processing is in place: without this a chain would be
            // fed its own output again. The copy is part of the measured time, equally for every
            // benchmark.
            feed.next (buffer);
            processBlock (buffer);
            // Together with ClobberMemory this makes the compiler treat the samples as read by
            // someone else, so it cannot drop the processing as having no effect.
            benchmark::DoNotOptimize (buffer.getWritePointer (0));
            benchmark::ClobberMemory();
        }

        reportPerFrame (state);
    }

    // Both arguments are indices into the choice lists, passed on as floats. All three chains take
    // their settings from here, which keeps their figures comparable; what is not set stays at the
    // ChainSettings defaults.
    ChainSettings settingsFor (int colour, int oversampling)
    {
        ChainSettings settings;
        settings.drive = driveDecibels;
        settings.colour = static_cast<float> (colour);
        settings.oversample = static_cast<float> (oversampling);
        return settings;
    }

    // Runs the whole processor, meters included, with settings applied once before the loop, so no
    // parameter moves while it is timed.
    void pluginBenchmark (benchmark::State& state, int colour, int oversampling)
    {
        HalvekAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        settingsFor (colour, oversampling).applyTo (processor);
        juce::MidiBuffer midi;
        run (state, [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); });
    }

    // "R" at 2x while a host moves parameters at every block: the five gains (so each glides all
    // the time, a block being shorter than a glide), or the colour between "R" and "S" (a
    // crossfade running through most of each block).
    enum class Moving { gains, colour };

    // Applies new values before each block, alternating between two sets. The cost of applying
    // them is timed along with processBlock.
    void movingBenchmark (benchmark::State& state, Moving moving)
    {
        HalvekAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        // Colour index 1 is "R" and oversampling index 1 is 2x, the same pair that the table shows
        // without movement for comparison.
        auto settings = settingsFor (1, 1);
        settings.applyTo (processor);
        juce::MidiBuffer midi;
        bool flip = false;

        run (state, [&] (juce::AudioBuffer<float>& buffer)
        {
            // Toggled before use, so the very first block already moves away from the settings
            // applied above: drive goes 6.5, 6.0, 6.5 and so on.
            flip = ! flip;
            // Starts from the fixed settings each time, so the offsets never add up from block to
            // block.
            auto moved = settings;

            if (moving == Moving::gains)
            {
                moved.input = flip ? 0.5f : 0.0f;
                moved.drive = driveDecibels + (flip ? 0.5f : 0.0f);
                moved.texture = flip ? 55.0f : 50.0f;
                moved.mix = flip ? 95.0f : 100.0f;
                moved.output = flip ? -0.5f : 0.0f;
            }
            else
            {
                // Index 1 is "R" and 2 is "S".
                moved.colour = flip ? 2.0f : 1.0f;
            }

            moved.applyTo (processor);
            processor.processBlock (buffer, midi);
        });
    }

    // The input and output meters alone, fed as processBlock feeds them at every block.
    void metersBenchmark (benchmark::State& state)
    {
        LevelMeter input, output;
        input.prepare (sampleRate);
        output.prepare (sampleRate);

        // Both meters read the same noise and leave it unchanged, so this is the cost of metering
        // with no processing in between.
        run (state, [&] (juce::AudioBuffer<float>& buffer)
        {
            input.process (buffer.getArrayOfReadPointers(), numChannels, blockSize);
            output.process (buffer.getArrayOfReadPointers(), numChannels, blockSize);
        });
    }

    void baselineBenchmark (benchmark::State& state, int colour, int oversampling)
    {
        BaselineSaturator baseline;
        baseline.prepare (sampleRate, blockSize, numChannels);
        settingsFor (colour, oversampling).applyTo (baseline.engine);
        run (state, [&] (juce::AudioBuffer<float>& buffer) { baseline.processBlock (buffer); });
    }

    void juceChainBenchmark (benchmark::State& state, int colour, int oversampling)
    {
        JuceReferenceChain chain;
        chain.prepare (sampleRate, blockSize, numChannels);
        settingsFor (colour, oversampling).applyTo (chain.engine);
        run (state, [&] (juce::AudioBuffer<float>& buffer) { chain.processBlock (buffer); });
    }

    // At its default settings.
    void calfBenchmark (benchmark::State& state)
    {
        juce::String error;
        const auto calf = LilvPeer::load (calfSaturatorUri, sampleRate, error);

        // SkipWithError makes the loop in run end before its first pass, so the lambda below is
        // not called with a null peer. The run is then marked as failed, and the table shows "-"
        // for it.
        if (calf == nullptr)
            state.SkipWithError (error.toRawUTF8());

        run (state, [&] (juce::AudioBuffer<float>& buffer) { calf->process (buffer); });
    }

    // Goes up and straight back down with nothing in between, which leaves the cost of the
    // resampling filters alone.
    void oversamplerBenchmark (benchmark::State& state, int oversampling)
    {
        auto oversampler = BaselineSaturator::makeOversampler (numChannels, oversampling, blockSize);
        run (state, [&] (juce::AudioBuffer<float>& buffer)
        {
            // Nothing else in this lambda switches denormals off, and filter tails that decay into
            // them could slow the run and distort the comparison.
            juce::ScopedNoDenormals noDenormals;
            juce::dsp::AudioBlock<float> block (buffer);
            // Must come before processSamplesDown, which reads the upsampled samples that this
            // call leaves inside the oversampler and writes the result back to the block.
            oversampler->processSamplesUp (block);
            oversampler->processSamplesDown (block);
        });
    }

    // These names serve twice: registerBenchmarks registers under them and makeTable looks the
    // results up by them. Taking both from one place keeps the keys equal, as in "plugin/R/2x".
    juce::String pluginName (int colour, int oversampling)       { return "plugin/" + colourNames()[colour] + "/" + oversamplingNames()[oversampling]; }
    juce::String baselineName (int colour, int oversampling)     { return "baseline/" + colourNames()[colour] + "/" + oversamplingNames()[oversampling]; }
    juce::String juceChainName (int colour, int oversampling)    { return "juce-chain/" + colourNames()[colour] + "/" + oversamplingNames()[oversampling]; }
    const juce::String calfName ("calf-saturator");
    const juce::String glidingName ("plugin-gliding/R/2x");
    const juce::String switchingName ("plugin-switching-colour/R/2x");
    const juce::String metersName ("meters");
    juce::String oversamplerName (int oversampling)              { return "oversampler/" + oversamplingNames()[oversampling]; }

    void registerBenchmarks()
    {
        for (int oversampling = 0; oversampling < oversamplingNames().size(); ++oversampling)
        {
            for (int colour = 0; colour < colourNames().size(); ++colour)
            {
                benchmark::RegisterBenchmark (pluginName (colour, oversampling).toRawUTF8(), pluginBenchmark, colour, oversampling);
                benchmark::RegisterBenchmark (baselineName (colour, oversampling).toRawUTF8(), baselineBenchmark, colour, oversampling);
                benchmark::RegisterBenchmark (juceChainName (colour, oversampling).toRawUTF8(), juceChainBenchmark, colour, oversampling);
            }

            // Index 0 is OFF, where there is no oversampler to measure; makeTable puts "-" in that
            // cell.
            if (oversampling > 0)
                benchmark::RegisterBenchmark (oversamplerName (oversampling).toRawUTF8(), oversamplerBenchmark, oversampling);
        }

        benchmark::RegisterBenchmark (calfName.toRawUTF8(), calfBenchmark);
        benchmark::RegisterBenchmark (glidingName.toRawUTF8(), movingBenchmark, Moving::gains);
        benchmark::RegisterBenchmark (switchingName.toRawUTF8(), movingBenchmark, Moving::colour);
        benchmark::RegisterBenchmark (metersName.toRawUTF8(), metersBenchmark);
    }

    // The first figure is better when lower, the second when higher. Sorting and target ratios use
    // only the first.
    struct Cost
    {
        double nanosecondsPerFrame, realtimeFactor;
    };

    // Shows the usual report and keeps, per benchmark, the median cost over its repetitions.
    class MedianCollector : public benchmark::ConsoleReporter
    {
    public:
        // Receives the single repetitions and, when there are several, the aggregates computed
        // from them. Either kind may be all that arrives, depending on the command line, so both
        // are kept.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                // A skipped run has no counters, and at() below would throw on it.
                if (run.error_occurred)
                    continue;

                // The counter is in seconds: 2.0e-8 becomes 20 ns.
                const auto cost = Cost { run.counters.at ("frame_time") * 1.0e9, run.counters.at ("realtime") };

                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                    medians[run.run_name.function_name] = cost;
                else if (run.run_type == Run::RT_Iteration)
                    repetitions[run.run_name.function_name].push_back (cost);
            }
        }

        // Prefers the library's own median and falls back on the repetitions, as with a single
        // run, where no aggregate is made. Gives nothing for a benchmark that was filtered out or
        // skipped.
        std::optional<Cost> median (const juce::String& name) const
        {
            const auto key = name.toStdString();

            if (const auto found = medians.find (key); found != medians.end())
                return found->second;

            const auto found = repetitions.find (key);

            if (found == repetitions.end())
                return std::nullopt;

            // A copy, as sorting must not reorder the stored runs. It is not empty: an entry
            // exists only once a cost has been pushed into it.
            auto costs = found->second;
            std::sort (costs.begin(), costs.end(), [] (Cost a, Cost b) { return a.nanosecondsPerFrame < b.nanosecondsPerFrame; });
            // The middle one, or the upper of the two middle ones for an even count: index 2 of 4,
            // index 0 of 1.
            return costs[costs.size() / 2];
        }

    private:
        std::map<std::string, Cost> medians;
        std::map<std::string, std::vector<Cost>> repetitions;
    };

    // A cost of 20.04 ns at 1039.6 times real time reads "20.0 ns (1040x)".
    juce::String cell (const std::optional<Cost>& cost)
    {
        if (! cost)
            return "-";

        return juce::String (cost->nanosecondsPerFrame, 1) + " ns (" + juce::String (juce::roundToInt (cost->realtimeFactor)) + "x)";
    }

    // The meters cost well under a nanosecond a frame: in hundredths, and as a share of "R" at 2x.
    juce::String metersCell (const std::optional<Cost>& meters, const std::optional<Cost>& plugin)
    {
        if (! meters || ! plugin)
            return "-";

        // With meters at 0.05 ns a frame and the plug-in at 10 ns this gives 0.05 ns, 26 ns a
        // block (25.6 rounded) and 0.5 %.
        return juce::String (meters->nanosecondsPerFrame, 2) + " ns, " + juce::String (juce::roundToInt (meters->nanosecondsPerFrame * blockSize))
               + " ns a block of " + juce::String (blockSize) + ", " + juce::String (100.0 * meters->nanosecondsPerFrame / plugin->nanosecondsPerFrame, 1)
               + " % of \"R\" at 2x";
    }

    // Divides the costs per frame. Where the plug-in is the numerator a small ratio is good and
    // the goal is a ceiling; where it is the denominator, the ratio says how many times faster it
    // is and atLeast makes the goal a floor. 20 ns against 50 ns is 0.40x, which meets "at most
    // 0.50x" but not "at most 0.30x".
    juce::String targetRow (const juce::String& what, std::optional<Cost> numerator, std::optional<Cost> denominator,
                            double goal, bool atLeast, int decimals = 2)
    {
        if (! numerator || ! denominator)
            return "| " + what + " | - | " + "- | not measured |\n";

        const auto ratio = numerator->nanosecondsPerFrame / denominator->nanosecondsPerFrame;
        // Compares the unrounded ratio, so 0.504 prints as 0.50x and still misses a goal of 0.50x.
        const auto met = atLeast ? ratio >= goal : ratio <= goal;
        return "| " + what + " | " + juce::String (ratio, decimals) + "x | " + (atLeast ? "at least " : "at most ")
               + juce::String (goal, decimals) + "x | " + (met ? "yes" : "NO") + " |\n";
    }

    juce::String makeTable (const MedianCollector& results)
    {
        juce::String table;
        // The rate, block size and drive follow the constants, but the noise level is plain text
        // here and has to be changed together with the one in NoiseFeed.
        table << "Nanoseconds per stereo frame at " << juce::String (sampleRate / 1000.0, 0) << " kHz, block " << blockSize
              << ", pink noise at -12 dBFS RMS, drive " << juce::String (driveDecibels, 0) << " dB; realtime factor in brackets. "
              << "\"JUCE chain\" is the same audio path on JUCE's filters and oversamplers, as the plug-in was built before its SIMD kernels.\n\n"
              << "| Oversampling | Plug-in N | Plug-in R | JUCE chain N | JUCE chain R | Baseline N | Baseline R | JUCE oversampler alone |\n"
              << "|---|---:|---:|---:|---:|---:|---:|---:|\n";

        for (int oversampling = 0; oversampling < oversamplingNames().size(); ++oversampling)
        {
            table << "| " << oversamplingNames()[oversampling];

            // The order must match the column headings above: "N" then "R" for the plug-in, the
            // JUCE chain and the baseline.
            for (const auto& name : { pluginName (0, oversampling), pluginName (1, oversampling), juceChainName (0, oversampling),
                                      juceChainName (1, oversampling), baselineName (0, oversampling), baselineName (1, oversampling) })
                table << " | " << cell (results.median (name));

            table << " | " << (oversampling > 0 ? cell (results.median (oversamplerName (oversampling))) : juce::String ("-")) << " |\n";
        }

        // The text and targets below use fixed indices: colour 0 is "N" and 1 is "R"; oversampling
        // 0 is OFF, 1 is 2x and 4 is 16x. If the choices are reordered, the labels no longer fit
        // the figures.
        const auto calf = results.median (calfName);
        table << "\nCalf Saturator (Debian's calf-plugins, hosted through lilv at its default settings): "
              << cell (calf) << ".\n"
              << "\nWhile a host moves parameters at every block, \"R\" at 2x (the row above without movement: "
              << cell (results.median (pluginName (1, 1))) << "): the five gains gliding all the time "
              << cell (results.median (glidingName)) << ", the colour switching between \"R\" and \"S\" (a crossfade through "
              << "most of each block) " << cell (results.median (switchingName)) << ".\n"
              << "\nThe input and output meters alone, as processBlock feeds them at every block (their cost is inside every "
              << "plug-in figure): " << metersCell (results.median (metersName), results.median (pluginName (1, 1))) << ".\n"
              << "\n| Target | Measured | Goal | Met |\n|---|---:|---:|---|\n"
              << targetRow ("\"R\" at 2x: plug-in / Calf Saturator", results.median (pluginName (1, 1)), calf, 0.5, false)
              << targetRow ("\"R\" at 2x: plug-in / Calf Saturator (stretch)", results.median (pluginName (1, 1)), calf, 0.3, false)
              << targetRow ("\"R\" at 16x: plug-in / Calf Saturator", results.median (pluginName (1, 4)), calf, 3.0, false)
              << targetRow ("\"N\" at 16x: plug-in / JUCE oversampler alone", results.median (pluginName (0, 4)), results.median (oversamplerName (4)), 0.75, false)
              << targetRow ("\"R\" at OFF: JUCE chain / plug-in", results.median (juceChainName (1, 0)), results.median (pluginName (1, 0)), 3.0, true)
              << targetRow ("\"N\" at OFF: baseline / plug-in", results.median (baselineName (0, 0)), results.median (pluginName (0, 0)), 5.0, true)
              << targetRow ("\"R\" at 2x: baseline / plug-in", results.median (baselineName (1, 1)), results.median (pluginName (1, 1)), 2.0, true)
              << targetRow ("\"R\" at 2x: the meters / plug-in", results.median (metersName), results.median (pluginName (1, 1)), 0.02, false, 3);
        return table;
    }

    // Takes --table_out=PATH out of the arguments before Google Benchmark sees them.
    juce::String takeTableOutput (int& argc, char** argv)
    {
        // Closes the gaps in argv in place. kept never passes i, so no argument is overwritten
        // before it has been read. If the flag is given twice, the last path wins; with nothing
        // after the equals sign, the path is empty and main writes no file.
        const juce::String flag ("--table_out=");
        juce::String path;
        int kept = 0;

        for (int i = 0; i < argc; ++i)
        {
            if (juce::String (argv[i]).startsWith (flag))
                path = juce::String (argv[i]).substring (flag.length());
            else
                argv[kept++] = argv[i];
        }

        argc = kept;
        return path;
    }
}

int main (int argc, char** argv)
{
    // Comes first so that JUCE is up before any processor is made, and stays alive until main
    // returns.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Has to run before the check for unrecognised arguments, which would otherwise reject the
    // flag and end the program.
    const auto tablePath = takeTableOutput (argc, argv);

    registerBenchmarks();
    // Removes the flags it knows from argv, so whatever is left after the program name is a
    // mistake and stops the run before anything is measured.
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    MedianCollector results;
    // Passing the collector replaces the default console reporter; it prints the usual report
    // itself through its base class.
    benchmark::RunSpecifiedBenchmarks (&results);
    benchmark::Shutdown();

    // The medians are complete only once all benchmarks have run.
    const auto table = makeTable (results);
    std::cout << '\n' << table;

    // Replaces an existing file. The temporary stream is flushed and closed at the end of the
    // statement.
    if (tablePath.isNotEmpty())
        std::ofstream (tablePath.toStdString()) << table;

    // A missed target shows only as "NO" in the table and does not change the exit code.
    return 0;
}
