// --target-loudness through the built program: where the render lands, and that the settings it
// reports and saves make the same file again.

#include "loudness/LoudnessMeter.h"
#include "target/LoudnessTarget.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"
#include "terminal/Failures.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace
{
    // One input and the target to aim at. The rows are filled in by position, so a field added or
    // moved here changes what each row means. Other tests build one just to describe an input for
    // writeInput, which reads no more than the channels, the rate and the gain.
    struct TargetCase
    {
        const char* name;
        int channels;
        double sampleRate;
        float gain;         // of the test signal: louder or quieter than the target
        double targetLufs;
        const char* fixed;  // "state": the fixed settings from a saved state; "output": --set output=3 as well
    };

    // Between them the rows need Output turned down and turned up, mono and stereo, three sample
    // rates, and an Output already set by a state or by --set, which the aimed one has to replace.
    const TargetCase targetCases[] {
        { "louder than the target", 2, 44100.0, 1.0f, -23.0, "" },
        { "quieter than the target", 2, 44100.0, 0.1f, -14.0, "" },
        { "mono", 1, 44100.0, 0.5f, -16.0, "" },
        { "96 kHz", 2, 96000.0, 0.5f, -18.0, "" },
        { "from a state", 2, 48000.0, 0.3f, -14.0, "state" },
        { "over an Output set on the command line", 2, 44100.0, 0.3f, -20.0, "output" },
    };

    class TargetLoudness : public ScratchFolder
    {
    protected:
        // Writes two seconds at the case's own rate, 192000 frames at 96 kHz for example, so that
        // the length suffices for a loudness measurement whatever the rate. It reuses the name
        // in.wav, which render reads, so it has to run before render.
        void writeInput (const TargetCase& testCase)
        {
            auto signal = test::makeSignal (testCase.channels, static_cast<int> (2 * testCase.sampleRate));
            signal.applyGain (testCase.gain);
            writeAudioFile (file ("in.wav"), signal, testCase.sampleRate, 24);
        }

        // Renders in.wav to a file in the scratch folder. It adds no --force, so a caller that
        // renders to the same name again must pass it or delete the file first.
        ProgramRun render (const juce::String& out, const juce::StringArray& extra)
        {
            juce::StringArray arguments { path ("in.wav"), path (out) };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }
    };
}

TEST_F (TargetLoudness, LandsOnTheTargetWithSettingsThatRenderTheSameFileAgain)
{
    for (const auto& testCase : targetCases)
    {
        SCOPED_TRACE (testCase.name);
        writeInput (testCase);

        juce::StringArray fixed { "--set", "drive=9", "--set", "color=S", "--set", "oversample=2x" };

        if (juce::String (testCase.fixed) == "output")
            fixed.addArray ({ "--set", "output=3" });

        // The state takes the place of the --set options instead of joining them, so drive 15 and
        // Output -6 come from the file alone.
        if (juce::String (testCase.fixed) == "state")
        {
            const auto state = stateWith ({ { "drive", "15" }, { "output", "-6" } });
            ASSERT_TRUE (file ("fixed.state").replaceWithData (state.getData(), state.getSize()));
            fixed = { "--state", path ("fixed.state") };
        }

        // The fixed settings are kept apart from the target options. --force is needed because all
        // the cases write to the same names.
        auto arguments = fixed;
        arguments.addArray ({ "--target-loudness", juce::String (testCase.targetLufs), "--save-state", path ("landed.state"),
                              "--report", path ("report.json"), "--force" });
        const auto run = render ("target.wav", arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The file is read back and measured here, so the check does not lean on the figures the
        // program reports about itself.
        const auto landed = readAudioFile (file ("target.wav"));
        EXPECT_NEAR (measureLoudness (landed.samples, landed.sampleRate).integratedLufs, testCase.targetLufs, 0.05);

        const auto target = juce::JSON::parse (file ("report.json"))["files"][0]["loudness_target"];
        const auto output = static_cast<double> (target["output_db"]);
        // A mono input is to be weighted as dual mono, and the report must say so.
        EXPECT_EQ (juce::JSON::parse (file ("report.json"))["files"][0]["channel_weighting"].toString(),
                   testCase.channels == 1 ? "dual mono" : "stereo");
        // juce::String writes no plus sign, so it is added for positive values: 3.2 becomes
        // "+3.20", while -3.2 brings its own minus and zero stays "0.00".
        EXPECT_TRUE (run.output.contains ("output " + juce::String (output > 0.0 ? "+" : "") + juce::String (output, 2) + " dB for the target"))
            << run.output;
        // Two decimals match Output's steps of 0.01 dB, so the text in the report gives the
        // setting in full.
        EXPECT_EQ (target["parameters"]["output"].toString(), juce::String (output, 2));
        EXPECT_NE (output, 3.0) << "the aimed Output overrides --set output";
        EXPECT_EQ (static_cast<double> (juce::JSON::parse (file ("report.json"))["ceiling_dbtp"]), -1.0) << "delivery's ceiling by default";

        // This run gets the saved state and no target. A gain applied outside the plug-in's
        // settings would be missing here, and the bytes would differ.
        ASSERT_EQ (render ("again.wav", { "--state", path ("landed.state"), "--force" }).exitCode, 0);
        EXPECT_EQ (bytesOf ("again.wav"), bytesOf ("target.wav")) << "the saved state must reproduce the file";
    }
}

TEST_F (TargetLoudness, RefusesWhatItCannotReachAndBadValuesWritingNothing)
{
    // A gain of 0.002 is about -54 dB. The target in this row is not used; the runs below bring
    // their own.
    writeInput ({ "about -60 LUFS", 2, 44100.0, 0.002f, 0.0, "" });

    // From about -60 LUFS the target is some 55 dB away, and Output goes up to 24. The state and
    // the delta are asked for as well, so that the listing at the end shows that neither was
    // written.
    const auto unreachable = render ("out.wav", { "--target-loudness", "-5", "--save-state", path ("s.state"), "--delta", path ("d.wav") });
    EXPECT_EQ (unreachable.exitCode, 1) << unreachable.output;
    EXPECT_TRUE (unreachable.output.contains ("dB out of reach")) << unreachable.output;
    // With the line break at the end trimmed, any other one would mean a second line.
    EXPECT_EQ (unreachable.output.trim().indexOfChar ('\n'), -1) << "one line: " << unreachable.output;

    // Exit code 2 is a value or a combination refused as such, 1 a valid request that cannot be
    // met, and 0 a finished render. The values with ten decimals lie just outside a limit, so
    // rounding them before the range check would let them in.
    struct Case
    {
        juce::StringArray arguments;
        int exitCode; // 1: taken, but Output cannot get there from about -60 LUFS
        const char* message;
    };

    // The ends of both ranges are in them, by any number of digits.
    const Case cases[] {
        { { "--target-loudness", "0" }, 1, "dB out of reach" },
        { { "--target-loudness", "-14.0000000001" }, 1, "dB out of reach" },
        { { "--target-loudness", "-60", "--ceiling", "6" }, 0, "for the target of -60.0 LUFS" },
        { { "--target-loudness", "-60", "--ceiling", "-60" }, 0, "over the ceiling of -60.0 dBTP" },
        { { "--target-loudness", "3" }, 2, "--target-loudness wants" },
        { { "--target-loudness", "0.0000000001" }, 2, "--target-loudness wants" },
        { { "--target-loudness", "-60.0000000001" }, 2, "--target-loudness wants" },
        { { "--target-loudness", "loud" }, 2, "--target-loudness wants" },
        { { "--target-loudness", "-14", "--match-loudness" }, 2, "choose one" },
        { { "--target-loudness", "-14", "--ceiling", "7" }, 2, "--ceiling wants" },
        { { "--target-loudness", "-14", "--ceiling", "6.0000000001" }, 2, "--ceiling wants" },
        { { "--target-loudness", "-14", "--ceiling", "-60.0000000001" }, 2, "--ceiling wants" },
    };

    for (const auto& testCase : cases)
    {
        const auto run = render ("out.wav", testCase.arguments);
        EXPECT_EQ (run.exitCode, testCase.exitCode) << testCase.arguments.joinIntoString (" ") << ": " << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << testCase.arguments.joinIntoString (" ") << ": " << run.output;
        // The two accepted cases leave an out.wav. Deleting it lets the next case run without
        // --force and leaves nothing but the input for the listing below.
        file ("out.wav").deleteFile();
    }

    // Covers the first run too: no s.state, no d.wav and no report may remain from a refusal.
    EXPECT_EQ (contents(), juce::StringArray { "in.wav" });
}

// Silence, or less than one 400 ms gating block, has no integrated loudness to move.
TEST_F (TargetLoudness, AnInputWithoutALoudnessIsRefused)
{
    juce::AudioBuffer<float> silence (2, 2 * 44100);
    silence.clear();
    const std::pair<const char*, juce::AudioBuffer<float>> inputs[] {
        { "silence", silence },
        { "300 ms", test::makeSignal (2, 300 * 44100 / 1000) },
    };

    for (const auto& [what, signal] : inputs)
    {
        SCOPED_TRACE (what);
        writeAudioFile (file ("in.wav"), signal, 44100.0, 24);
        const auto run = render ("out.wav", { "--target-loudness", "-14" });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("loudness cannot be measured (silence, or shorter than 400 ms)")) << run.output;
        EXPECT_EQ (contents(), juce::StringArray { "in.wav" });
    }
}

// The figures the renderer gives, and the target it lands on, are those of the file as written:
// rounded to its bit depth, which in 8 bits adds a tenth of an LU of noise at -30 LUFS.
TEST_F (TargetLoudness, LandsOnTheFileAsWrittenInEveryBitDepth)
{
    // The output format, the depth of the input, which the render takes over unless --bits is
    // given, and how close the landing must be.
    struct Case
    {
        const char* output;
        int inputBits;
        juce::StringArray extra;
        double targetLufs, withinLu;
    };

    // Output moves the loudness in steps of 0.01 dB, and from 16 bits up the result has to be
    // within one. In 8 bits the rounding noise shifts the loudness as well, so those rows get the
    // wider tolerance.
    const Case cases[] {
        { "out.wav", 8, {}, -30.0, LoudnessTarget::tolerance },
        { "out.aiff", 8, {}, -25.0, LoudnessTarget::tolerance },
        { "out.flac", 16, {}, -16.0, LoudnessTarget::outputStep },
        { "out.wav", 24, {}, -10.0, LoudnessTarget::outputStep },
        { "out.wav", 24, { "--bits", "32f" }, -23.0, LoudnessTarget::outputStep },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (juce::String (testCase.output) + " from " + juce::String (testCase.inputBits) + " bits");
        // The input is written again for each case because its depth changes.
        writeAudioFile (file ("in.wav"), test::makeSignal (2, 2 * 44100, 44100.0, 0.3f), 44100.0, testCase.inputBits);

        auto arguments = testCase.extra;
        arguments.addArray ({ "--target-loudness", juce::String (testCase.targetLufs), "--report", path ("report.json"), "--force" });
        const auto run = render (testCase.output, arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // Measuring the written file is the point: its samples have been through the rounding that
        // the reported figures must include.
        const auto written = readAudioFile (file (testCase.output));
        const auto measured = measureLoudness (written.samples, written.sampleRate);
        EXPECT_NEAR (measured.integratedLufs, testCase.targetLufs, testCase.withinLu);

        const auto reported = juce::JSON::parse (file ("report.json"))["files"][0]["output_loudness"];
        // Nearly exact, unlike the landing above: the report has to describe these very samples.
        // Figures taken before rounding would be off by far more in 8 bits.
        EXPECT_NEAR (static_cast<double> (reported["integrated_lufs"]), measured.integratedLufs, 1e-9);
        EXPECT_NEAR (static_cast<double> (reported["sample_peak_dbfs"]), measured.samplePeakDbfs, 1e-9);
        EXPECT_NEAR (static_cast<double> (reported["true_peak_dbtp"]), measured.truePeakDbtp, 1e-9);
        // The console rounds the same figure to one decimal.
        EXPECT_TRUE (run.output.contains ("-> " + juce::String (measured.integratedLufs, 1) + " LUFS")) << run.output;
    }
}

// Output is a plain gain: from Output 0 it reaches exactly its ends, and a target one 0.01 dB step
// and a bit away takes that step rather than stopping within the tolerance. A target a hair past
// the ends lands on them, within the tolerance.
TEST_F (TargetLoudness, ReachesTheEndsOfOutputAndLandsWithinAStep)
{
    // Quiet enough to leave room for the whole 24 dB upwards below the highest target allowed, 0
    // LUFS.
    writeInput ({ "about -30 LUFS", 2, 44100.0, 0.05f, 0.0, "" });
    // Float samples keep integer clipping and rounding out of it, so that a change of Output moves
    // the loudness by the same amount, also at +24 dB.
    const juce::StringArray floatOutput { "--bits", "32f", "--report", path ("report.json"), "--force" };
    ASSERT_EQ (render ("plain.wav", floatOutput).exitCode, 0);
    // The loudness at Output 0. The targets below are set relative to this measured figure, so the
    // test does not depend on the exact level of the signal.
    const auto plainLufs = static_cast<double> (juce::JSON::parse (file ("report.json"))["files"][0]["output_loudness"]["integrated_lufs"]);
    // Targets run from -60 to 0 LUFS: -36 - 24 = -60 and -24 + 24 = 0. Outside these bounds a case
    // could be refused for its target value before Output came into it.
    ASSERT_TRUE (plainLufs > -36.0 && plainLufs < -24.0) << plainLufs << ": both ends of Output must be within the targets";

    struct Case
    {
        // How far the target lies above the loudness at Output 0, the Output expected for it, and
        // how far the result may miss.
        double aboveOutputZero, outputDecibels, withinLu;
    };

    // An offset of 0.03 is three steps and must be taken in full. At 24.04 Output stops at its end
    // of 24, which leaves a miss of 0.04, more than a step, so the last two rows use the wider
    // tolerance.
    const Case cases[] {
        { 24.0, 24.0, LoudnessTarget::outputStep },
        { -24.0, -24.0, LoudnessTarget::outputStep },
        { 0.03, 0.03, LoudnessTarget::outputStep },
        { -0.03, -0.03, LoudnessTarget::outputStep },
        { 24.04, 24.0, LoudnessTarget::tolerance },
        { -24.04, -24.0, LoudnessTarget::tolerance },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.aboveOutputZero);
        auto arguments = floatOutput;
        // Nine decimals carry the offset through the command line; with one decimal, the 0.03
        // cases would be lost in rounding.
        arguments.addArray ({ "--target-loudness", juce::String (plainLufs + testCase.aboveOutputZero, 9) });
        const auto run = render ("target.wav", arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto target = juce::JSON::parse (file ("report.json"))["files"][0]["loudness_target"];
        // Checks the setting itself, while the measurement below checks its effect. A landing
        // within the tolerance but one step off would fail here.
        EXPECT_NEAR (static_cast<double> (target["output_db"]), testCase.outputDecibels, 1e-9);
        const auto landed = readAudioFile (file ("target.wav"));
        EXPECT_NEAR (measureLoudness (landed.samples, landed.sampleRate).integratedLufs, plainLufs + testCase.aboveOutputZero, testCase.withinLu);
    }
}

// A target that clips the integer samples is not written: the settings alone would not make that
// file. The refusal names a target that works, and a float WAV takes the one refused.
TEST_F (TargetLoudness, ATargetTheFormatWouldClipIsRefusedNamingOneThatFits)
{
    // The depth of the input is also that of the output, so one loop covers the three integer
    // formats.
    for (const auto bits : { 8, 16, 24 })
    {
        SCOPED_TRACE (juce::String (bits) + " bits");
        writeAudioFile (file ("in.wav"), test::makeSignal (2, 2 * 44100, 44100.0, 0.3f), 44100.0, bits);

        // No --force here, so out.wav must not exist yet; the deletion at the end of the loop sees
        // to that. The report is asked for to show that a refusal leaves none.
        const auto refused = render ("out.wav", { "--target-loudness", "0", "--report", path ("report.json") });
        EXPECT_EQ (refused.exitCode, 1) << refused.output;
        EXPECT_TRUE (refused.output.contains ("the target of 0.0 LUFS clips the output")) << refused.output;
        EXPECT_TRUE (refused.output.contains ("over what " + juce::String (bits) + "-bit samples hold")) << refused.output;
        EXPECT_TRUE (refused.output.contains ("or write a 32-bit float WAV (--bits 32f)")) << refused.output;
        EXPECT_EQ (refused.output.trim().indexOfChar ('\n'), -1) << "one line: " << refused.output;
        EXPECT_EQ (contents(), juce::StringArray { "in.wav" });

        // Cuts the suggested target out of the message, between "aim at " and " LUFS". If the
        // words are missing the result is empty, which containsOnly would accept, hence the second
        // condition.
        const auto suggested = refused.output.fromFirstOccurrenceOf ("aim at ", false, false).upToFirstOccurrenceOf (" LUFS", false, false);
        ASSERT_TRUE (suggested.containsOnly ("-.0123456789") && suggested.isNotEmpty()) << refused.output;
        // The suggestion is passed on exactly as printed, so a value that fits only before it was
        // rounded for the message would fail here.
        const auto fits = render ("out.wav", { "--target-loudness", suggested, "--force" });
        EXPECT_EQ (fits.exitCode, 0) << fits.output;
        EXPECT_FALSE (fits.output.contains ("clipped")) << fits.output;
        // A very low target would fit as well, so the suggestion must also be reasonably loud.
        EXPECT_GT (suggested.getDoubleValue(), -12.0) << "the loudest target that fits, not just any";

        // The target just refused is taken once the samples are float, as the message promises.
        const auto inFloat = render ("float.wav", { "--target-loudness", "0", "--bits", "32f", "--force" });
        ASSERT_EQ (inFloat.exitCode, 0) << inFloat.output;
        const auto landed = readAudioFile (file ("float.wav"));
        EXPECT_NEAR (measureLoudness (landed.samples, landed.sampleRate).integratedLufs, 0.0, LoudnessTarget::tolerance);
        // Peaks above 1.0 show that the refusal had a reason: integer samples could not have held
        // this render.
        EXPECT_GT (landed.samples.getMagnitude (0, landed.samples.getNumSamples()), 1.0f) << "float keeps the peaks over full scale";

        // The next depth starts with a render that has no --force and a listing that expects
        // in.wav alone.
        for (const auto* name : { "out.wav", "float.wav" })
            file (name).deleteFile();
    }
}

namespace
{
    // Made-up renders for aimAtLoudness: the loudness at each Output (in its 0.01 dB steps), and
    // a sample peak that moves with Output from peakAtZero, clipping the 24-bit file over 0 dBFS.
    struct MadeUpRenders
    {
        std::function<double (int steps)> lufs;
        double peakAtZero = -10.0;
    };

    // -20 LUFS at Output 0, moving with Output, but for the steps listed: the stairs that few
    // bits and a loud noise floor make.
    std::function<double (int)> plainGainExcept (std::map<int, double> stairs)
    {
        return [stairs] (int steps)
        {
            const auto stair = stairs.find (steps);
            return stair != stairs.end() ? stair->second : -20.0 + steps * LoudnessTarget::outputStep;
        };
    }

    struct Aimed
    {
        std::optional<LoudnessTarget> landed;
        juce::String failure;
        std::vector<int> rendered; // Output of each render, in steps, in order: the last is the file
    };

    Aimed aim (const MadeUpRenders& renders, double targetLufs, double ceilingDbtp)
    {
        Aimed aimed;
        const auto peakAt = [&] (int steps) { return renders.peakAtZero + steps * LoudnessTarget::outputStep; };

        try
        {
            aimed.landed = aimAtLoudness (targetLufs, 0.0, ceilingDbtp, "24-bit",
                                          [&] (double output)
                                          {
                                              const auto steps = static_cast<int> (std::lround (output / LoudnessTarget::outputStep));
                                              aimed.rendered.push_back (steps);

                                              if (aimed.rendered.size() > 100) // ends the test, whatever the aim does
                                                  throw RenderFailure ("a hundred renders and going");

                                              return AimedRender { renders.lufs (steps), peakAt (steps), peakAt (steps) > 0.0 };
                                          },
                                          [&] { return peakAt (aimed.rendered.back()); });
        }
        catch (const RenderFailure& failure)
        {
            aimed.failure = failure.what();
        }

        return aimed;
    }
}

// How the aim steers Output, which try it keeps and what it refuses, on renders whose loudness
// is known: the file written is always the last render, and it is the one reported.
TEST (AimAtLoudness, KeepsTheClosestTryThatFitsAndRendersItLast)
{
    struct Case
    {
        const char* what;
        MadeUpRenders renders;
        double targetLufs, ceilingDbtp;
        const char* failure;  // in the message; empty when it lands
        int landedSteps;      // Output of the file, when it lands
        int numRenders;       // -1: not counted
        int numWarnings;
    };

    const auto nothingWithin = [] (int steps) { return -20.0 + 0.2 * std::round (steps / 20.0); }; // in 0.2 LU stairs
    const auto cliff = [] (int steps) { return steps < 333 ? -19.0 : -9.0; };                       // 10 LU at one step

    const Case cases[] {
        { "plain gain: one correction", { plainGainExcept ({}) }, -14.0, 0.0, "", 600, 2, 0 },
        // The tries go on from 6.00 dB, within the tolerance, to 6.01 dB, which is not: 6.00 dB is rendered again.
        { "the closest try is not the last", { plainGainExcept ({ { 600, -14.04 }, { 604, -13.90 }, { 602, -13.93 }, { 601, -13.92 } }) },
          -14.0, 0.0, "", 600, 6, 0 },
        { "the closest try clips: the next closest is kept", { plainGainExcept ({ { 600, -14.03 }, { 603, -13.995 } }), -6.02 },
          -14.0, 0.0, "", 600, -1, 0 },
        { "no try within the tolerance", { nothingWithin }, -14.1, 0.0, "not within 0.05 LU", 0, -1, 0 },
        { "at most eight renders", { cliff }, -14.0, 0.0, "not within 0.05 LU", 0, 8, 0 },
        // 6.00 and 6.01 dB fall either side, 0.06 LU away: no Output between them to try.
        { "the tries either side one step apart", { plainGainExcept ({ { 600, -14.06 }, { 601, -13.94 } }) }, -14.0, 0.0, "", 603, 6, 0 },
        { "a true peak just over the ceiling", { plainGainExcept ({}), -6.5 }, -14.0, -1.0, "", 600, 2, 1 },
        { "a true peak just under the ceiling", { plainGainExcept ({}), -6.5 }, -14.0, -0.4, "", 600, 2, 0 },
        { "silence", { [] (int) { return -HUGE_VAL; } }, -14.0, 0.0, "loudness cannot be measured", 0, 1, 0 },
        { "shorter than 400 ms", { [] (int) { return std::nan (""); } }, -14.0, 0.0, "loudness cannot be measured", 0, 1, 0 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        const auto aimed = aim (testCase.renders, testCase.targetLufs, testCase.ceilingDbtp);

        if (testCase.numRenders >= 0)
            EXPECT_EQ (aimed.rendered.size(), static_cast<size_t> (testCase.numRenders));

        if (*testCase.failure != 0)
        {
            EXPECT_TRUE (aimed.failure.contains (testCase.failure)) << aimed.failure;
            EXPECT_FALSE (aimed.landed.has_value());
            continue;
        }

        ASSERT_TRUE (aimed.landed.has_value()) << aimed.failure;
        EXPECT_NEAR (aimed.landed->outputDecibels, testCase.landedSteps * LoudnessTarget::outputStep, 1e-9);
        EXPECT_EQ (aimed.rendered.back(), testCase.landedSteps) << "the file written is the last render";
        EXPECT_EQ (aimed.landed->reachedLufs, testCase.renders.lufs (testCase.landedSteps));
        EXPECT_EQ (aimed.landed->warnings.size(), testCase.numWarnings) << aimed.landed->warnings.joinIntoString ("\n");
    }
}

// The target a refusal suggests leaves room for landing anywhere within the tolerance, a step
// past it, without clipping.
TEST (AimAtLoudness, TheSuggestedTargetHoldsALandingWithinTheTolerance)
{
    // The format holds at most -16.945 LUFS: -17.0 LUFS, the tenth below it, leaves too little room.
    const MadeUpRenders renders { plainGainExcept ({}), -3.055 };
    const auto refused = aim (renders, -10.0, 0.0);
    ASSERT_TRUE (refused.failure.contains ("clips the output")) << refused.failure;

    const auto suggested = refused.failure.fromFirstOccurrenceOf ("aim at ", false, false).upToFirstOccurrenceOf (" LUFS", false, false);
    ASSERT_TRUE (suggested.containsOnly ("-.0123456789") && suggested.isNotEmpty()) << refused.failure;
    const auto loudestHeld = renders.lufs (0) - renders.peakAtZero;
    EXPECT_LE (suggested.getDoubleValue() + LoudnessTarget::tolerance + LoudnessTarget::outputStep, loudestHeld) << suggested;
    EXPECT_GT (suggested.getDoubleValue(), loudestHeld - 0.3) << "the loudest target that fits, not just any";
}
