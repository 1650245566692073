// --delta: what the saturator adds, against the input as the oversampler alone leaves it, so that
// this round trip plus the delta is the output as written.

#include "PinkNoise.h"
#include "RenderTestSupport.h"
#include "ScratchFolder.h"

namespace
{
    constexpr double sampleRate = 48000.0;

    enum class Sum
    {
        exact,       // reference + delta == output, in float, at every sample
        withinLastBit // |reference + delta - output| within one step of the delta's last bit
    };

    class Delta : public ScratchFolder
    {
    protected:
        // The round trip as the help tells users to render it: the same Oversample and block size,
        // mix 0 %, the gains at 0 dB, as 32-bit float. At OFF it is the input itself.
        juce::String referenceFor (const juce::String& oversample)
        {
            if (oversample == "OFF")
                return "in.wav";

            const auto run = runRenderer ({ path ("in.wav"), path ("reference.wav"), "--set", "mix=0", "--set", "oversample=" + oversample,
                                            "--bits", "32f", "--force" });
            EXPECT_EQ (run.exitCode, 0) << run.output;
            return "reference.wav";
        }

        void expectSum (const juce::String& reference, const juce::String& output, Sum sum)
        {
            const auto ref = readAudioFile (file (reference)), delta = readAudioFile (file ("delta.wav")), out = readAudioFile (file (output));
            ASSERT_TRUE (delta.isFloat && delta.bits == 32 && delta.formatName == "WAV file");
            ASSERT_EQ (delta.samples.getNumSamples(), ref.samples.getNumSamples());
            ASSERT_EQ (delta.samples.getNumChannels(), ref.samples.getNumChannels());

            int inexact = 0, beyondLastBit = 0;
            float largestDelta = 0.0f;

            for (int channel = 0; channel < ref.samples.getNumChannels(); ++channel)
                for (int i = 0; i < ref.samples.getNumSamples(); ++i)
                {
                    const auto d = delta.samples.getSample (channel, i);
                    const auto error = std::abs (ref.samples.getSample (channel, i) + d - out.samples.getSample (channel, i));
                    inexact += error != 0.0f ? 1 : 0;
                    beyondLastBit += error > std::nextafter (std::abs (d), 2.0f) - std::abs (d) ? 1 : 0;
                    largestDelta = std::max (largestDelta, std::abs (d));
                }

            if (sum == Sum::exact)
                EXPECT_EQ (inexact, 0);

            EXPECT_EQ (beyondLastBit, 0);
            EXPECT_GT (largestDelta, 1.0e-3f) << "the drive should add something";
        }
    };
}

// Exact where the input and the output are integers of at most 24 bits and the round trip is the
// input (Oversample OFF); otherwise (a float or lossy input, a float output, a round trip in
// float) within the delta's last bit.
TEST_F (Delta, PlusTheRoundTripIsTheOutputExactlyOrWithinItsLastBit)
{
    const struct
    {
        int inputBits;
        const char* outputBits; // --bits, or empty for the input's
        const char* oversample;
        bool matched;
        Sum sum;
        int frames = static_cast<int> (sampleRate);
    } cases[] {
        { 24, "", "OFF", false, Sum::exact },
        { 24, "", "OFF", true, Sum::exact },
        { 16, "24", "OFF", false, Sum::exact },
        { 24, "16", "OFF", true, Sum::exact },
        { 32, "24", "OFF", false, Sum::withinLastBit }, // a float input, as every lossy one decodes
        { 24, "32f", "OFF", false, Sum::withinLastBit },
        { 24, "", "2x", false, Sum::withinLastBit },
        { 24, "", "4x", true, Sum::withinLastBit },
        { 16, "", "8x", false, Sum::withinLastBit },
        { 24, "32f", "16x", true, Sum::withinLastBit },
        // Lengths that end the render's blocks of 512 one frame in: the input's last block, and
        // (2x and 4x delay by 4 and 6 frames) the last block of the latency made up at the end.
        { 24, "", "OFF", false, Sum::exact, 3 * 512 + 1 },
        { 24, "", "2x", false, Sum::withinLastBit, 3 * 512 + 1 },
        { 24, "", "2x", false, Sum::withinLastBit, 3 * 512 + 1 - 4 },
        { 24, "", "4x", false, Sum::withinLastBit, 3 * 512 + 1 - 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputBits) + " bits to " + c.outputBits + ", " + c.oversample + (c.matched ? ", matched" : "") + ", "
                      + juce::String (c.frames) + " frames");
        writeAudioFile (file ("in.wav"), test::makeSignal (2, c.frames), sampleRate, c.inputBits);

        juce::StringArray arguments { path ("in.wav"), path ("out.wav"), "--set", "drive=12", "--set", "color=R",
                                      "--set", juce::String ("oversample=") + c.oversample, "--delta", path ("delta.wav"), "--force" };

        if (juce::String (c.outputBits).isNotEmpty())
            arguments.addArray ({ "--bits", c.outputBits });

        if (c.matched)
            arguments.add ("--match-loudness");

        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        expectSum (referenceFor (c.oversample), "out.wav", c.sum);
    }
}

TEST_F (Delta, IsTheOutputAsRoundedToItsDepthAndAtTheTarget)
{
    writeAudioFile (file ("in.wav"), test::makeSignal (1, static_cast<int> (sampleRate)), sampleRate, 16);
    const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "--set", "drive=6", "--target-loudness", "-20",
                                    "--delta", path ("delta.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readAudioFile (file ("out.wav")).bits, 16);
    expectSum ("in.wav", "out.wav", Sum::exact);
}

// Nearly linear (drive 0 on quiet pink noise), the wet path only scales the signal by the curve's
// small-signal gain, 0.08 dB: the delta is that, about 41 dB under the input, at every Oversample.
// Against the input itself it would hold the oversampler's phase shift, 10 dB under the input at 16x.
TEST_F (Delta, HoldsWhatTheSaturatorAddsAndNotTheOversamplersPhase)
{
    const auto pink = makePinkNoise (2, static_cast<int> (2 * sampleRate), -30.0f, 7);
    writeAudioFile (file ("in.wav"), pink, sampleRate, 24);
    const auto inputRms = std::hypot (pink.getRMSLevel (0, 0, pink.getNumSamples()), pink.getRMSLevel (1, 0, pink.getNumSamples()));

    const auto deltaUnderInput = [&] (const char* oversample)
    {
        const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "--set", juce::String ("oversample=") + oversample,
                                        "--delta", path ("delta.wav"), "--force" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto delta = readAudioFile (file ("delta.wav")).samples;
        const auto deltaRms = std::hypot (delta.getRMSLevel (0, 0, delta.getNumSamples()), delta.getRMSLevel (1, 0, delta.getNumSamples()));
        return juce::Decibels::gainToDecibels (deltaRms / inputRms);
    };

    const auto off = deltaUnderInput ("OFF");
    EXPECT_NEAR (off, -41.0f, 1.0f);

    for (const auto* oversample : { "2x", "4x", "8x", "16x" })
        EXPECT_NEAR (deltaUnderInput (oversample), off, 0.5f) << oversample;
}

// The round trip is a second processor of its own: the output is the same file with or without it.
TEST_F (Delta, LeavesTheOutputAsItIs)
{
    writeAudioFile (file ("in.wav"), test::makeSignal (2, static_cast<int> (sampleRate)), sampleRate, 24);
    const juce::StringArray settings { "--set", "drive=9", "--set", "color=S", "--set", "oversample=16x", "--match-loudness" };

    auto withDelta = settings;
    withDelta.addArray ({ path ("in.wav"), path ("with.wav"), "--delta", path ("delta.wav") });
    auto without = settings;
    without.addArray ({ path ("in.wav"), path ("without.wav") });

    ASSERT_EQ (runRenderer (withDelta).exitCode, 0);
    ASSERT_EQ (runRenderer (without).exitCode, 0);

    juce::MemoryBlock a, b;
    ASSERT_TRUE (file ("with.wav").loadFileAsData (a) && file ("without.wav").loadFileAsData (b));
    EXPECT_TRUE (a == b);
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
