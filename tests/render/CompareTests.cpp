// corvane-render compare through the built program.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include "FigureChecks.h"

// Runs the renderer's compare command on audio files written to a scratch folder, and judges it by
// exit code, printed message and the files left behind. One test draws a figure from a matching
// pair; the other two go through refusals, which must leave the folder as it was. Inputs are
// written first, since each run reads them from disk.
class Compare : public ScratchFolder
{
};

TEST_F (Compare, DrawsTwoFilesOfTheSameRate)
{
    writeAudioFile (file ("a.wav"), test::makeSignal (2, 4 * 48000), 48000.0, 24);
    // Rendering b.wav from a.wav gives a pair that differs in sound; without it the compare below
    // has no second file.
    ASSERT_EQ (runRenderer ({ path ("a.wav"), path ("b.wav"), "--set", "drive=12", "--set", "color=S" }).exitCode, 0);

    const auto run = runRenderer ({ "compare", path ("a.wav"), path ("b.wav"), "--out", path ("") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    expectDrawnFigure (file ("compare.png"));
    // The same command again, without --force, now meets the figure the first run left.
    EXPECT_EQ (runRenderer ({ "compare", path ("a.wav"), path ("b.wav"), "--out", path ("") }).exitCode, 1) << "compare.png exists";
}

TEST_F (Compare, RefusesFilesThatDoNotMatchWritingNothing)
{
    writeAudioFile (file ("stereo.wav"), test::makeSignal (2, 48000), 48000.0, 16);
    writeAudioFile (file ("mono.wav"), test::makeSignal (1, 48000), 48000.0, 16);
    // 44100 samples at 44.1 kHz last one second, like the 48 kHz files, so length is not what
    // differs.
    writeAudioFile (file ("44k.wav"), test::makeSignal (2, 44100), 44100.0, 16);

    const struct
    {
        const char* a;
        const char* b;
        // A fragment of the expected output; none.wav is never written, so its row covers a
        // missing input.
        const char* message;
    } refusals[] { { "stereo.wav", "44k.wav", "same rate" }, { "stereo.wav", "mono.wav", "same channels" }, { "stereo.wav", "none.wav", "none.wav" } };

    for (const auto& refusal : refusals)
    {
        const auto run = runRenderer ({ "compare", path (refusal.a), path (refusal.b), "--out", path ("") });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains (refusal.message)) << run.output;
    }

    // A single file is a wrong command line, exit code 2, where unsuitable files give 1.
    EXPECT_EQ (runRenderer ({ "compare", path ("stereo.wav"), "--out", path ("") }).exitCode, 2);
    EXPECT_FALSE (file ("compare.png").exists());
}

// compare.png is never one of the files compared, --force or not, and --out must be a folder.
TEST_F (Compare, NeverWritesOverAFileItCompares)
{
    writeAudioFile (file ("b.wav"), test::makeSignal (2, 48000), 48000.0, 16);
    // Audio under the figure's name, so the output path can coincide with either input.
    ASSERT_TRUE (file ("b.wav").copyFileTo (file ("compare.png")));
    const auto before = bytesOf ("compare.png");

    const std::pair<juce::StringArray, juce::String> refusals[] {
        { { "compare", path ("compare.png"), path ("b.wav"), "--out", path (""), "--force" }, path ("compare.png") + " is one of the files to compare" },
        { { "compare", path ("b.wav"), path ("compare.png"), "--out", path (""), "--force" }, path ("compare.png") + " is one of the files to compare" },
        { { "compare", path ("b.wav"), path ("b.wav"), "--out", path ("b.wav") }, "cannot make the folder " + path ("b.wav") + ": it exists and is not a folder" },
    };

    for (const auto& [arguments, message] : refusals)
    {
        const auto run = runRenderer (arguments);
        EXPECT_EQ (run.exitCode, 1) << arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (message)) << message << "\n" << run.output;
    }

    EXPECT_TRUE (bytesOf ("compare.png") == before);
    // The full listing also catches stray files that the byte comparison would miss.
    EXPECT_EQ (contents(), (juce::StringArray { "b.wav", "compare.png" }));
}
