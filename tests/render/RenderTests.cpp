/*
 * Runs the renderer as a separate process on short test signals and checks its exit code, its
 * printed text and the files it leaves. A test usually writes an input, renders it and decodes the
 * result with readAudioFile, so the samples compared are the ones stored on disk. The reference is
 * the plug-in's processor run in this process, the decoded input when mix=0 passes it through,
 * another render, or the shipped demo clip. Each test has a folder of its own, but the loops
 * inside a test share it, so rendering to the same name again needs --force or a deletion first.
 */
#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 44100.0;
    // About 0.14 s at 44100 Hz, which keeps the many renders quick.
    constexpr int testLength = 6000;

    // Adds to the per-test folder the two steps that tests repeat: storing a signal, and rendering
    // one file in the folder to another.
    class RenderTest : public ScratchFolder
    {
    protected:
        // The samples are read back from the file rather than returned as generated, so a
        // comparison with a render sees none of the rounding done in writing the input. With bits
        // at 32 the file holds floats.
        juce::AudioBuffer<float> writeInput (const juce::String& name, int numChannels, int bits, int length = testLength)
        {
            auto signal = test::makeSignal (numChannels, length);
            writeAudioFile (file (name), signal, sampleRate, bits);
            return readAudioFile (file (name)).samples; // as stored, quantised to the file's bit depth
        }

        // Both names are taken relative to the test folder. The extra arguments go through
        // unchanged, so a file named among them needs path() from the caller.
        ProgramRun render (const juce::String& in, const juce::String& out, const juce::StringArray& extra = {})
        {
            juce::StringArray arguments { path (in), path (out) };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }

        // Nothing reads this member: it keeps JUCE initialised while the test body runs, including
        // the processor that some tests create in this process.
        const juce::ScopedJuceInitialiser_GUI juceRunning;
    };

    // Gives the names that readAudioFile uses. Everything that is neither .flac nor .wav counts as
    // AIFF, so a new output format in the round-trip cases needs a line here.
    juce::String formatNameFor (const juce::String& fileName)
    {
        if (fileName.endsWith (".flac")) return "FLAC file";
        if (fileName.endsWith (".wav")) return "WAV file";
        return "AIFF file";
    }

    // Between them these cover three colors, oversampling at 4x, 16x and OFF, and values with and
    // without a unit ("9 dB", "18"). Color N is left to the block size test.
    const Settings heavySettings[] {
        { { "drive", "9 dB" }, { "texture", "70" }, { "color", "R" }, { "oversample", "4x" }, { "mix", "80" } },
        { { "drive", "18" }, { "texture", "0" }, { "color", "O" }, { "oversample", "16x" }, { "output", "-3" } },
        { { "input", "6" }, { "drive", "3" }, { "color", "S" }, { "oversample", "OFF" } },
    };
}

TEST_F (RenderTest, AlignedRenderNullsAgainstTheProcessorInProcess)
{
    for (const auto numChannels : { 1, 2 })
    {
        // One input serves all the settings for this channel count. It is stored as float, so the
        // renderer and the processor in this process start from identical samples.
        const auto input = writeInput ("in.wav", numChannels, 32);

        for (const auto& settings : heavySettings)
        {
            auto arguments = argumentsFor (settings);
            // From the second settings on, out.wav is there from the pass before, and without
            // --force the renderer refuses to replace it.
            arguments.add ("--force");
            const auto run = render ("in.wav", "out.wav", arguments);
            ASSERT_EQ (run.exitCode, 0) << run.output;

            const auto output = readAudioFile (file ("out.wav"));
            EXPECT_TRUE (output.isFloat);
            EXPECT_EQ (output.sampleRate, sampleRate);
            // A shift by one sample would leave differences near the signal's own size.
            EXPECT_LT (largestDifference (output.samples, processInProcess (settings, input, sampleRate)), 1.0e-6f)
                << arguments.joinIntoString (" ") << ", channels " << numChannels;

            // Off a terminal the only thing printed is the summary line.
            EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;

            // Fragments of the summary line rather than its full text, since the measured figures
            // change with the settings.
            for (const auto* part : { "loudness", "LUFS", "true peak", "dBTP", "peak", "latency", "realtime" })
                EXPECT_TRUE (run.output.contains (part)) << run.output;
        }
    }
}

TEST_F (RenderTest, BlockSizeMovesOnlyWhatTheSnapToZeroMoves)
{
    writeInput ("in.wav", 2, 32);

    // Color N at OFF runs no filter: the same bits at any block size. Elsewhere the filters and
    // the oversampler zero memories within 1e-8 of zero at each block's end; on long pink noise
    // that moves "R" by up to 8e-4, on this short input by less than 1e-7.
    const std::pair<Settings, float> cases[] { { { { "drive", "12" } }, 0.0f },
                                               { { { "drive", "12" }, { "color", "R" }, { "oversample", "8x" } }, 1.0e-7f } };

    for (const auto& [settings, tolerance] : cases)
    {
        auto arguments = argumentsFor (settings);
        arguments.add ("--force");

        // Works on a copy of the arguments, so one --block does not pile up on the next. Each call
        // overwrites out.wav, which is why the samples are returned and not the file. The exit
        // code is checked with EXPECT because gtest's ASSERT macros return without a value and do
        // not compile in a lambda that returns one.
        auto renderWithBlock = [&] (int blockSize)
        {
            auto withBlock = arguments;
            withBlock.addArray ({ "--block", juce::String (blockSize) });
            const auto run = render ("in.wav", "out.wav", withBlock);
            EXPECT_EQ (run.exitCode, 0) << run.output;
            return readAudioFile (file ("out.wav")).samples;
        };

        // 6000 frames make 11 blocks of 512 and a last one of 368, so the reference itself ends on
        // a partial block.
        const auto reference = renderWithBlock (512);
        EXPECT_EQ (reference.getNumSamples(), testLength);

        // Size 1 is the smallest possible, 37 leaves 6 frames over after 162 blocks, 4096 leaves
        // 1904 after one, and 65536 is longer than the whole input. The comparison is "at most",
        // so a tolerance of 0 demands identical samples.
        for (const auto blockSize : { 1, 37, 4096, 65536 })
            EXPECT_LE (largestDifference (renderWithBlock (blockSize), reference), tolerance) << arguments.joinIntoString (" ") << ", block " << blockSize;
    }
}

TEST_F (RenderTest, FailuresExplainThemselvesAndLeaveNoFile)
{
    writeInput ("in.wav", 2, 16);
    writeInput ("float.wav", 2, 32);
    writeInput ("three.wav", 3, 16);
    file ("notes.txt").replaceWithText ("not audio");
    file ("garbage.state").replaceWithText ("not a state");
    // Not audio at all: it matters only as a file that exists and whose text must survive every
    // case.
    file ("kept.wav").replaceWithText ("keep me");
    file ("folder").createDirectory();
    // A folder with an audio extension, so that the output format can be told from the name and
    // the run gets as far as finding a folder there.
    file ("folder.wav").createDirectory();

    struct Case
    {
        juce::StringArray arguments; // "@name" stands for the file in the test folder
        int exitCode;
        const char* message;
    };

    // Code 2 goes with a command line that is wrong in itself, 1 with one that fails over the
    // files it names. So 32f into FLAC is a 2 when --bits asks for it, while a float input meeting
    // an AIFF output is a 1, known only once the input is read.
    const Case cases[] {
        { {}, 2, "missing the input and output files" },
        { { "@in.wav" }, 2, "missing the output file" },
        { { "@in.wav", "@out.wav", "--frobnicate" }, 2, "unknown option '--frobnicate'" },
        { { "@in.wav", "@out.wav", "--set", "volume=3" }, 2, "unknown parameter 'volume'" },
        { { "@in.wav", "@out.wav", "--set", "color=X" }, 2, "color must be one of N, R, S, O" },
        { { "@in.wav", "@out.wav", "--set", "oversample=off" }, 2, "oversample must be one of OFF, 2x, 4x, 8x, 16x" },
        { { "@in.wav", "@out.wav", "--set", "drive=abc" }, 2, "drive wants a number" },
        { { "@in.wav", "@out.wav", "--set", "drive" }, 2, "--set wants ID=VALUE" },
        { { "@in.wav", "@out.wav", "--block", "0" }, 2, "--block wants a whole number" },
        { { "@in.wav", "@out.wav", "--bits", "20" }, 2, "--bits wants 16, 24 or 32f" },
        { { "@in.wav", "@out.flac", "--bits", "32f" }, 2, "cannot store 32-bit float samples" },
        { { "@in.wav", "@out.mp3" }, 2, "cannot tell the output format" },
        { { "@missing.wav", "@out.wav" }, 1, "no such file" },
        { { "@folder", "@out.wav" }, 1, "it is a folder" },
        { { "@notes.txt", "@out.wav" }, 1, "not an audio file this program reads" },
        { { "@three.wav", "@out.wav" }, 1, "has 3 channels; only mono and stereo" },
        { { "@float.wav", "@out.aiff" }, 1, "cannot store the input's 32-bit float samples; choose --bits 16 or 24" },
        { { "@in.wav", "@in.wav", "--force" }, 1, "is the input file" },
        { { "@in.wav", "@kept.wav" }, 1, "already exists; add --force" },
        { { "@in.wav", "@folder.wav" }, 1, "it is a folder" },
        { { "@in.wav", "@kept.wav/out.wav" }, 1, "it exists and is not a folder" },
        { { "@in.wav", "@out.wav", "--state", "@garbage.state" }, 1, "is not a state saved by this plug-in" },
        { { "@in.wav", "@out.wav", "--state", "@missing.state" }, 1, "cannot read the state file" },
        { { "@in.wav", "@out.wav", "--state", "@in.wav" }, 1, "is not a state saved by this plug-in" },
        { { "@in.wav", "@out.wav", "--save-state", "@kept.wav" }, 1, "already exists" },
        { { "@in.wav", "@out.wav", "--save-state", "@in.wav", "--force" }, 1, "would overwrite a file this run reads or writes" },
        // Failing with --force must not harm the existing output either.
        { { "@in.wav", "@kept.wav", "--force", "--set", "color=X" }, 2, "color must be one of" },
        { { "@missing.wav", "@kept.wav", "--force" }, 1, "no such file" },
    };

    // Taken after the set-up and before the first run. It holds names, not file contents, so the
    // text of kept.wav is checked separately below.
    const auto before = contents();

    for (const auto& testCase : cases)
    {
        juce::StringArray arguments;

        // "@in.wav" becomes the full path of in.wav in the test folder, while "--force" or
        // "drive=abc" passes as it is.
        for (const auto& argument : testCase.arguments)
            arguments.add (argument.startsWith ("@") ? path (argument.substring (1)) : argument);

        // Called directly because render() puts two paths first, which would make the cases with
        // missing files impossible.
        const auto run = runRenderer (arguments);
        const auto description = testCase.arguments.joinIntoString (" ");

        EXPECT_EQ (run.exitCode, testCase.exitCode) << description << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << description << "\n" << run.output;
        // The message must be the whole output, with no usage text or second error after it.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << description << "\n" << run.output;
        // Checked after every case, so a leftover is reported with the arguments that made it.
        // Later cases would then report it too, so the first failure is the one to look at.
        EXPECT_EQ (contents(), before) << description;
        EXPECT_EQ (file ("kept.wav").loadFileAsString(), "keep me") << description;
    }
}

TEST_F (RenderTest, SavedStateIsThePluginsOwnAndLoadsBack)
{
    writeInput ("in.wav", 2, 24);
    const Settings settings { { "drive", "6.5 dB" }, { "texture", "20" }, { "color", "S" }, { "oversample", "2x" }, { "output", "-1.25" } };

    auto arguments = argumentsFor (settings);
    arguments.addArray ({ "--save-state", path ("saved.state") });
    ASSERT_EQ (render ("in.wav", "direct.wav", arguments).exitCode, 0);

    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("saved.state").loadFileAsData (saved));
    // Compares the bytes: the file must hold exactly the block that the plug-in's processor
    // produces for these settings, with nothing added around it.
    EXPECT_EQ (saved, stateWith (settings));

    // --set overrides the loaded state, whatever the order on the command line.
    const auto run = render ("in.wav", "restored.wav", { "--set", "drive=1", "--state", path ("saved.state"), "--set", "drive=6.5" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Drive ends at 6.5 in both runs, but texture, color, oversample and output reach the second
    // one only through the state file. Identical samples show that they came back from it.
    EXPECT_EQ (largestDifference (readAudioFile (file ("restored.wav")).samples, readAudioFile (file ("direct.wav")).samples), 0.0f);
}

TEST_F (RenderTest, EverySupportedFormatRoundTrips)
{
    struct Case
    {
        const char* input;
        int inputBits;
        int numChannels;
        const char* output;
        const char* bitsOption; // empty: keep the input's
        int outputBits;
        bool outputIsFloat;
    };

    const Case cases[] {
        { "in.wav", 16, 2, "out.wav", "", 16, false },
        { "in.wav", 24, 1, "out.wav", "", 24, false },
        { "in.wav", 32, 2, "out.wav", "", 32, true },
        { "in.aiff", 16, 2, "out.aiff", "", 16, false },
        { "in.aif", 24, 1, "out.aif", "", 24, false },
        { "in.flac", 16, 2, "out.flac", "", 16, false },
        { "in.flac", 24, 1, "out.flac", "", 24, false },
        { "in.wav", 24, 2, "out.flac", "", 24, false },
        { "in.flac", 16, 2, "out.wav", "32f", 32, true },
        { "in.wav", 32, 2, "out.aiff", "24", 24, false },
        { "in.aiff", 24, 2, "out.wav", "16", 16, false },
    };

    for (const auto& testCase : cases)
    {
        const auto description = juce::String (testCase.input) + " " + juce::String (testCase.inputBits) + "-bit -> "
                                 + testCase.output + " " + testCase.bitsOption;
        // Already quantised to the input's depth, so any difference measured below comes from the
        // renderer.
        const auto input = writeInput (testCase.input, testCase.numChannels, testCase.inputBits);

        // With mix at 0 the plug-in passes its input through untouched.
        juce::StringArray arguments { "--set", "mix=0", "--force" };

        // Without --bits the renderer chooses the depth itself, which is what the cases with an
        // empty option test.
        if (juce::String (testCase.bitsOption).isNotEmpty())
            arguments.addArray ({ "--bits", testCase.bitsOption });

        const auto run = render (testCase.input, testCase.output, arguments);
        // Stops the test here, because out.wav may still be there from an earlier case and would
        // be compared in place of the missing result.
        ASSERT_EQ (run.exitCode, 0) << description << "\n" << run.output;

        const auto output = readAudioFile (file (testCase.output));
        EXPECT_EQ (output.formatName, formatNameFor (testCase.output)) << description;
        EXPECT_EQ (output.bits, testCase.outputBits) << description;
        EXPECT_EQ (output.isFloat, testCase.outputIsFloat) << description;
        EXPECT_EQ (output.sampleRate, sampleRate) << description;

        // Narrowing rounds to the nearest step of the output; keeping or widening changes nothing.
        const auto halfStep = testCase.outputBits < testCase.inputBits ? std::ldexp (1.0f, -testCase.outputBits) : 0.0f;
        // Going from 24 to 16 bits, a step is 2^-15 of full scale and the bound 2^-16, about
        // 1.5e-5. From 16 bits to 32f the bound is 0, as a float holds every 16-bit and 24-bit
        // value exactly.
        EXPECT_LE (largestDifference (output.samples, input), halfStep) << description;
    }
}

// Odd lengths at every bit depth each format writes: 8-bit mono of an odd length ends its sound
// data on a pad byte, which an AIFF writer can mistake for one more frame.
TEST_F (RenderTest, WrittenLengthIsTheDecodedLengthInEveryFormat)
{
    // In mono this gives 1001 bytes of sound at 8 bits and 3003 at 24, both odd; 16 bits or a
    // second channel makes the count even.
    constexpr int length = 1001;

    for (const auto* output : { "out.wav", "out.aif", "out.aiff", "out.aifc", "out.flac" })
        for (const auto* bits : { "8", "16", "24", "32f" })
            for (const auto numChannels : { 1, 2 })
            {
                const auto description = juce::String (output) + " " + bits + "-bit, " + juce::String (numChannels) + " channels";
                // --bits accepts 16, 24 and 32f, so an 8-bit output can be had only by giving an
                // 8-bit input and leaving the option out.
                const auto keepsTheInputs = juce::String (bits) == "8";
                writeInput ("in.wav", numChannels, keepsTheInputs ? 8 : 16, length);

                juce::StringArray arguments { "--force" };

                if (! keepsTheInputs)
                    arguments.addArray ({ "--bits", bits });

                // Only WAV holds float samples; every format holds 8-bit ones.
                const auto isWav = juce::String (output).endsWith (".wav");
                // False for the four outputs other than WAV at 32f, in mono and stereo: 8 of the
                // 40 combinations must be refused.
                const auto storable = isWav || juce::String (bits) != "32f";

                const auto run = render ("in.wav", output, arguments);
                const auto stored = run.exitCode == 0;
                // The code below follows what really happened, not what was expected, so one wrong
                // outcome does not stop the remaining combinations.
                EXPECT_EQ (stored, storable) << description << "\n" << run.output;

                if (! stored)
                {
                    EXPECT_FALSE (file (output).exists()) << description;
                    continue;
                }

                // The length is checked twice: here as the renderer reports it, and next as a
                // decoder finds it in the file.
                EXPECT_TRUE (run.output.contains (juce::String (length) + " frames")) << description << "\n" << run.output;
                EXPECT_EQ (readAudioFile (file (output)).samples.getNumSamples(), length) << description;
                // getIntValue reads the leading digits, so "32f" gives 32.
                EXPECT_EQ (readAudioFile (file (output)).bits, keepsTheInputs ? 8 : juce::String (bits).getIntValue()) << description;
                // Each name is used for several depths. A file left from the 24-bit pass would
                // make the refused 32f pass look as if it had written something.
                file (output).deleteFile();
            }
}

TEST_F (RenderTest, OddSampleRatesAndLengthsKeepTheirShape)
{
    struct Case
    {
        double rate;
        int length;
        const char* output;
    };

    // FLAC stops at 655350 Hz.
    for (const auto& [rate, length, output] : { Case { 96000.0, 1, "out.flac" }, Case { 22050.0, 3001, "out.flac" },
                                                Case { 8000.0, 512, "out.flac" }, Case { 768000.0, 1025, "out.wav" } })
    {
        // Written directly because writeInput always stores at 44100 Hz.
        writeAudioFile (file ("in.wav"), test::makeSignal (2, length), rate, 24);
        const auto run = render ("in.wav", output, { "--set", "oversample=2x", "--set", "drive=6", "--force" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readAudioFile (file (output));
        EXPECT_EQ (rendered.sampleRate, rate);
        // Holds even for a single frame with oversampling on: what is cut from the front for
        // latency has to be made up at the end.
        EXPECT_EQ (rendered.samples.getNumSamples(), length);
    }
}

// Formats the renderer reads but does not write: each renders to exactly what libsndfile decodes.
TEST_F (RenderTest, EveryReadableFormatRendersWhatDecodes)
{
    struct Case
    {
        const char* input;
        double rate;
        int bits;
        int outputBits;
    };

    // The lossy formats have no bit depth, hence the 0, and are expected to come out as 32-bit.
    // Opus is given 48000 Hz because the codec does not run at 44100.
    const Case cases[] {
        { "in.caf", 44100.0, 24, 24 },
        { "in.w64", 44100.0, 16, 16 },
        { "in.wavex", 48000.0, 24, 24 },
        { "in.rf64", 48000.0, 32, 32 },
        { "in.ogg", 44100.0, 0, 32 },
        { "in.opus", 48000.0, 0, 32 },
        { "in.mp3", 44100.0, 0, 32 },
    };

    for (const auto& testCase : cases)
    {
        writeAudioFile (file (testCase.input), test::makeSignal (2, testLength), testCase.rate, testCase.bits);
        // The decoded file is the reference, not the generated signal, because lossy coding
        // changes the samples.
        const auto decoded = readAudioFile (file (testCase.input));
        // A file that cannot be decoded reads as an empty buffer, which would leave nothing to
        // compare the render with.
        ASSERT_GT (decoded.samples.getNumSamples(), 0) << testCase.input;

        const auto run = render (testCase.input, "out.wav", { "--set", "mix=0", "--force" });
        ASSERT_EQ (run.exitCode, 0) << testCase.input << "\n" << run.output;

        const auto output = readAudioFile (file ("out.wav"));
        EXPECT_EQ (output.bits, testCase.outputBits) << testCase.input;
        EXPECT_EQ (output.sampleRate, testCase.rate) << testCase.input;
        EXPECT_EQ (largestDifference (output.samples, decoded.samples), 0.0f) << testCase.input;
    }
}

// FLAC holds no float samples: a float or lossy input goes in at 24 bits, and a warning says so,
// unless --bits chooses.
TEST_F (RenderTest, FlacTakesFloatAndLossyInputsAt24Bits)
{
    const std::pair<const char*, int> inputs[] { { "in.wav", 32 }, { "in.mp3", 0 }, { "in.ogg", 0 } };

    for (const auto& [input, bits] : inputs)
        for (const auto* chosen : { "", "16" })
        {
            // Tests the first character, not the pointer: the empty string stands for no --bits
            // option.
            const auto description = juce::String (input) + (*chosen != 0 ? " --bits 16" : "");
            writeAudioFile (file (input), test::makeSignal (2, testLength), sampleRate, bits);
            const auto decoded = readAudioFile (file (input));

            juce::StringArray arguments { "--set", "mix=0", "--force" };

            if (*chosen != 0)
                arguments.addArray ({ "--bits", chosen });

            const auto run = render (input, "out.flac", arguments);
            ASSERT_EQ (run.exitCode, 0) << description << "\n" << run.output;
            // Comparing the two truth values checks both directions: the warning must appear when
            // no depth is chosen and must be absent with --bits 16.
            EXPECT_EQ (run.output.contains ("warning: FLAC file holds at most 24-bit integers: the 32-bit float input is written as 24-bit"),
                       *chosen == 0) << description << "\n" << run.output;

            const auto output = readAudioFile (file ("out.flac"));
            const auto depth = *chosen != 0 ? 16 : 24;
            EXPECT_EQ (output.formatName, "FLAC file") << description;
            EXPECT_EQ (output.bits, depth) << description;
            // Half a step of the stored depth: about 6e-8 at 24 bits and 1.5e-5 at 16.
            EXPECT_LE (largestDifference (output.samples, decoded.samples), std::ldexp (1.0f, -depth)) << description;
        }
}

TEST_F (RenderTest, PlotsAreWritten)
{
    // The plots folder is not created beforehand, so the program has to make it.
    const auto run = runRenderer ({ "plot", "--out", path ("plots") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const auto* name : { "transfer-curve.png", "harmonics.png", "colour-response.png", "loudness-drive.png" })
    {
        // A missing or unreadable file loads as a null image of size 0, so the size checks below
        // catch that as well.
        const auto image = juce::ImageFileFormat::loadFrom (file ("plots").getChildFile (name));
        EXPECT_GT (image.getWidth(), 1000) << name;
        EXPECT_GT (image.getHeight(), 500) << name;
    }
}

TEST_F (RenderTest, DemoLoopGeneratorMakesTheShippedClip)
{
    const auto run = runRenderer ({ "demo-loop", path ("loop.flac") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto made = readAudioFile (file ("loop.flac"));
    // Read from the source tree, not from the test folder, so the comparison is with the clip as
    // it is kept there.
    const auto shipped = readAudioFile (juce::File (CORVANE_SOURCE_DIR).getChildFile ("demo/loop.flac"));
    EXPECT_EQ (made.samples.getNumChannels(), 2);
    // At most ten seconds at 44100 Hz, or 441000 frames.
    EXPECT_LE (made.samples.getNumSamples(), 10 * 44100);
    // Exact equality ties the generator to the clip: a change that alters even one sample needs
    // demo/loop.flac made again.
    EXPECT_EQ (largestDifference (made.samples, shipped.samples), 0.0f);
}
