// --delta: what the saturator adds, so that the input plus the delta is the output as written.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

namespace
{
    constexpr double sampleRate = 48000.0;

    class Delta : public ScratchFolder
    {
    protected:
        // Every sample: input + delta == output, in float, as each file decodes. (Both on the grid of
        // an integer depth, the difference always has a float that adds back exactly.)
        void expectInputPlusDeltaIsOutput (const juce::String& output)
        {
            const auto in = readAudioFile (file ("in.wav")), delta = readAudioFile (file ("delta.wav")), out = readAudioFile (file (output));
            ASSERT_TRUE (delta.isFloat && delta.bits == 32 && delta.formatName == "WAV file");
            ASSERT_EQ (delta.samples.getNumSamples(), in.samples.getNumSamples());
            ASSERT_EQ (delta.samples.getNumChannels(), in.samples.getNumChannels());

            int mismatches = 0;
            float largestDelta = 0.0f;

            for (int channel = 0; channel < in.samples.getNumChannels(); ++channel)
                for (int i = 0; i < in.samples.getNumSamples(); ++i)
                {
                    const auto d = delta.samples.getSample (channel, i);
                    mismatches += in.samples.getSample (channel, i) + d != out.samples.getSample (channel, i) ? 1 : 0;
                    largestDelta = std::max (largestDelta, std::abs (d));
                }

            EXPECT_EQ (mismatches, 0);
            EXPECT_GT (largestDelta, 1.0e-3f) << "the drive should add something";
        }
    };
}

TEST_F (Delta, InputPlusDeltaIsTheOutputAtEveryChoiceAndAfterMatching)
{
    writeAudioFile (file ("in.wav"), test::makeSignal (2, static_cast<int> (sampleRate)), sampleRate, 24);

    for (const auto* oversample : { "OFF", "2x", "4x", "8x", "16x" })
        for (const auto matched : { false, true })
        {
            SCOPED_TRACE (juce::String (oversample) + (matched ? ", matched" : ""));
            juce::StringArray arguments { path ("in.wav"), path ("out.wav"), "--set", "drive=12", "--set", "color=R",
                                          "--set", juce::String ("oversample=") + oversample,
                                          "--delta", path ("delta.wav"), "--force" };

            if (matched)
                arguments.add ("--match-loudness");

            const auto run = runRenderer (arguments);
            ASSERT_EQ (run.exitCode, 0) << run.output;
            expectInputPlusDeltaIsOutput ("out.wav");
        }
}

// A float output and a float input can differ by more than a float holds (a large input, a small
// output of the other sign); the delta is then the nearest float, and the sum within its last bit.
TEST_F (Delta, OfAFloatOutputAddsBackToWithinTheLastBitOfTheDelta)
{
    writeAudioFile (file ("in.wav"), test::makeSignal (2, static_cast<int> (sampleRate)), sampleRate, 32);
    const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "--set", "drive=18", "--set", "color=R", "--set", "oversample=16x",
                                    "--delta", path ("delta.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto in = readAudioFile (file ("in.wav")), delta = readAudioFile (file ("delta.wav")), out = readAudioFile (file ("out.wav"));
    ASSERT_TRUE (out.isFloat);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < in.samples.getNumSamples(); ++i)
        {
            const auto d = delta.samples.getSample (channel, i);
            const auto error = std::abs (in.samples.getSample (channel, i) + d - out.samples.getSample (channel, i));
            ASSERT_LE (error, std::nextafter (std::abs (d), 1.0f) - std::abs (d)) << "channel " << channel << ", frame " << i;
        }
}

TEST_F (Delta, IsTheOutputAsRoundedToItsDepthAndAtTheTarget)
{
    writeAudioFile (file ("in.wav"), test::makeSignal (1, static_cast<int> (sampleRate)), sampleRate, 16);
    const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "--set", "drive=6", "--target-loudness", "-20",
                                    "--delta", path ("delta.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readAudioFile (file ("out.wav")).bits, 16);
    expectInputPlusDeltaIsOutput ("out.wav");
}

TEST_F (Delta, IsRefusedWhereItCannotBeWritten)
{
    writeAudioFile (file ("in.wav"), test::makeSignal (2, 4800), sampleRate, 24);
    const auto input = bytesOf ("in.wav");

    const struct
    {
        juce::StringArray arguments;
        int exitCode;
    } refusals[] {
        { { path ("in.wav"), path ("out.wav"), "--delta", path ("delta.flac") }, 2 },
        { { path ("in.wav"), path ("out.wav"), "--delta", path ("in.wav") }, 1 },
        { { path ("in.wav"), path ("out.wav"), "--delta", path ("in.wav"), "--force" }, 1 },
        { { path ("in.wav"), path ("out.wav"), "--delta", path ("out.wav") }, 1 },
        { { path ("in.wav"), "--out-dir", path ("."), "--delta", path ("delta.wav") }, 2 },
    };

    for (const auto& refusal : refusals)
    {
        const auto run = runRenderer (refusal.arguments);
        EXPECT_EQ (run.exitCode, refusal.exitCode) << refusal.arguments.joinIntoString (" ") << ": " << run.output;
    }

    EXPECT_EQ (contents(), juce::StringArray { "in.wav" });
    EXPECT_TRUE (bytesOf ("in.wav") == input) << "the input was written over";
}
