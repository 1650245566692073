// --target-loudness through the built program: where the render lands, and that the settings it
// reports and saves make the same file again.

#include "loudness/LoudnessMeter.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"

namespace
{
    struct TargetCase
    {
        const char* name;
        int channels;
        double sampleRate;
        float gain;         // of the test signal: louder or quieter than the target
        double targetLufs;
        bool withState;     // the fixed settings from a saved state rather than --set
    };

    const TargetCase targetCases[] {
        { "louder than the target", 2, 44100.0, 1.0f, -23.0, false },
        { "quieter than the target", 2, 44100.0, 0.1f, -14.0, false },
        { "mono", 1, 44100.0, 0.5f, -16.0, false },
        { "96 kHz", 2, 96000.0, 0.5f, -18.0, false },
        { "from a state", 2, 48000.0, 0.3f, -14.0, true },
    };

    class TargetLoudness : public ScratchFolder
    {
    protected:
        void writeInput (const TargetCase& testCase)
        {
            auto signal = test::makeSignal (testCase.channels, static_cast<int> (2 * testCase.sampleRate));
            signal.applyGain (testCase.gain);
            writeAudioFile (file ("in.wav"), signal, testCase.sampleRate, 24);
        }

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

        if (testCase.withState)
        {
            const auto state = stateWith ({ { "drive", "15" }, { "output", "-6" } });
            ASSERT_TRUE (file ("fixed.state").replaceWithData (state.getData(), state.getSize()));
            fixed = { "--state", path ("fixed.state") };
        }

        auto arguments = fixed;
        arguments.addArray ({ "--target-loudness", juce::String (testCase.targetLufs), "--save-state", path ("landed.state"),
                              "--report", path ("report.json"), "--force" });
        const auto run = render ("target.wav", arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto landed = readAudioFile (file ("target.wav"));
        EXPECT_NEAR (measureLoudness (landed.samples, landed.sampleRate).integratedLufs, testCase.targetLufs, 0.05);

        const auto target = juce::JSON::parse (file ("report.json"))["files"][0]["loudness_target"];
        const auto output = static_cast<double> (target["output_db"]);
        EXPECT_TRUE (run.output.contains ("output " + juce::String (output > 0.0 ? "+" : "") + juce::String (output, 2) + " dB for the target"))
            << run.output;
        EXPECT_EQ (target["parameters"]["output"].toString(), juce::String (output, 2));

        ASSERT_EQ (render ("again.wav", { "--state", path ("landed.state"), "--force" }).exitCode, 0);
        EXPECT_EQ (bytesOf ("again.wav"), bytesOf ("target.wav")) << "the saved state must reproduce the file";
    }
}

TEST_F (TargetLoudness, RefusesWhatItCannotReachAndBadValuesWritingNothing)
{
    writeInput ({ "about -60 LUFS", 2, 44100.0, 0.002f, 0.0, false });

    const auto unreachable = render ("out.wav", { "--target-loudness", "-5", "--save-state", path ("s.state"), "--delta", path ("d.wav") });
    EXPECT_EQ (unreachable.exitCode, 1) << unreachable.output;
    EXPECT_TRUE (unreachable.output.contains ("dB out of reach")) << unreachable.output;
    EXPECT_EQ (unreachable.output.trim().indexOfChar ('\n'), -1) << "one line: " << unreachable.output;

    const juce::StringArray badUses[] { { "--target-loudness", "3" },
                                        { "--target-loudness", "-61" },
                                        { "--target-loudness", "loud" },
                                        { "--target-loudness", "-14", "--match-loudness" },
                                        { "--target-loudness", "-14", "--ceiling", "7" } };

    for (const auto& bad : badUses)
    {
        const auto run = render ("out.wav", bad);
        EXPECT_EQ (run.exitCode, 2) << bad.joinIntoString (" ") << ": " << run.output;
    }

    EXPECT_EQ (contents(), juce::StringArray { "in.wav" });
}
