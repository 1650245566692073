// corvane-render audition through the built program: which versions and which excerpt the page
// gets, the loudness match, and bad input refused in one line with nothing written. The page
// itself is checked in a browser (audition/audition-page-test.py).

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include "compare/AverageSpectrum.h"
#include "presets/FactoryPresets.h"
#include "loudness/LoudnessMeter.h"

#include <sndfile.h>

#include <cstdio>
#include <unistd.h>

namespace
{
    // At this rate 4 s is 32000 frames, and a tolerance of 0.05 s is 400 frames.
    constexpr double sampleRate = 8000.0;

    // Gives each test a 4 s stereo 16-bit input, in.wav, and an empty folder, page, for the
    // output. The helpers run the renderer on them and read back what it wrote there.
    class Audition : public ScratchFolder
    {
    protected:
        Audition()
        {
            // Made empty beforehand, so that whatever a refused run leaves in it can be seen.
            file ("page").createDirectory();
            writeAudioFile (file ("in.wav"), test::makeSignal (2, static_cast<int> (4 * sampleRate), sampleRate), sampleRate, 16);
        }

        // Input is a name inside the scratch folder and the output is always page. Tests that need
        // another folder, or none, call runRenderer() themselves.
        ProgramRun audition (const juce::String& input, const juce::StringArray& extra)
        {
            juce::StringArray arguments { "audition", path (input), "--out", path ("page") };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }

        // The data script is a JavaScript assignment, and the JSON is what stands between the
        // first "=" and the last ";". The first "=" matters, since commands inside the JSON hold
        // more of them, as in "oversample=2x".
        juce::var pageData() const
        {
            const auto script = file ("page").getChildFile ("audition-data.js").loadFileAsString();
            return juce::JSON::parse (script.fromFirstOccurrenceOf ("=", false, false).upToLastOccurrenceOf (";", false, false));
        }

        // A version's audio as the page plays it: the FLAC in its script, decoded.
        AudioFile pageAudio (int version) const
        {
            // The script assigns one quoted Base64 string, so the text between the opening quote
            // after "=" and the last quote is the whole FLAC file.
            const auto script = file ("page").getChildFile ("audition-audio-" + juce::String (version) + ".js").loadFileAsString();
            juce::MemoryOutputStream flac;
            juce::Base64::convertFromBase64 (flac, script.fromFirstOccurrenceOf ("= \"", false, false).upToLastOccurrenceOf ("\"", false, false));
            // Kept beside the page folder, not in it, so that listings of the page are not
            // changed. Each call replaces the file of the one before.
            file ("played.flac").replaceWithData (flac.getData(), flac.getDataSize());
            return readAudioFile (file ("played.flac"));
        }
    };

    // libsndfile's 32-bit integer WAV, which the tests' writer does not make.
    void writeInt32Wav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        SF_INFO info {};
        info.samplerate = static_cast<int> (rate);
        info.channels = audio.getNumChannels();
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_32;
        auto* written = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE (written, nullptr);
        std::vector<float> frames;

        // libsndfile takes interleaved frames, so the channel loop is the inner one: left 0, right
        // 0, left 1, right 1.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                frames.push_back (audio.getSample (channel, i));

        // The count is in frames, not floats: 32000 for 4 s of stereo, although the vector holds
        // 64000 values.
        sf_writef_float (written, frames.data(), audio.getNumSamples());
        sf_close (written);
    }
}

// With no preset named, the page holds the original and then every factory preset in its own
// order. The --set value must reach each of them, and each must be brought to the original's
// loudness.
TEST_F (Audition, EveryPresetByDefaultWithSetForAllAndMatchedOverTheExcerpt)
{
    const auto run = audition ("in.wav", { "--set", "oversample=2x" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto data = pageData();
    const auto* versions = data["versions"].getArray();
    ASSERT_NE (versions, nullptr);
    // The original takes index 0, which is why preset index is looked up at index + 1 below.
    ASSERT_EQ (versions->size(), static_cast<int> (factoryPresets().size()) + 1);
    EXPECT_EQ ((*versions)[0]["name"].toString(), "original");
    // The input lasts 4 s, less than the default excerpt of 30 s, so all of it is used.
    EXPECT_EQ (data["excerpt"]["chosen"].toString(), "whole file");
    EXPECT_EQ (static_cast<int> (data["bits"]), 16);

    const auto originalLoudness = static_cast<double> ((*versions)[0]["excerpt"]["integrated_lufs"]);

    for (size_t index = 0; index < factoryPresets().size(); ++index)
    {
        const auto& version = (*versions)[static_cast<int> (index) + 1];
        SCOPED_TRACE (version["name"].toString());
        EXPECT_EQ (version["name"].toString(), factoryPresets()[index].name);
        EXPECT_EQ (version["parameters"]["oversample"].toString(), "2x");
        EXPECT_TRUE (version["command"].toString().contains ("--set oversample=2x"));
        EXPECT_NEAR (static_cast<double> (version["excerpt"]["integrated_lufs"]), originalLoudness, 0.01);
    }

    // Unmatched, every level stays as rendered.
    ASSERT_EQ (audition ("in.wav", { "--preset", "Loud Master", "--no-match", "--force" }).exitCode, 0);
    // This page has one preset, so index 1 is Loud Master. The run needed --force because the
    // first run's page was still in the folder.
    const auto loud = pageData()["versions"][1];
    // Compared exactly: without matching, the gain is zero itself and not a small computed figure.
    EXPECT_EQ (static_cast<double> (loud["gain_db"]), 0.0);
    EXPECT_NEAR (static_cast<double> (loud["excerpt"]["integrated_lufs"]), static_cast<double> (loud["render"]["integrated_lufs"]), 0.5);
}

// The excerpt given, or by default the loudest 30 s, the first and the last included: here the
// input is quiet everywhere but for 30 s.
TEST_F (Audition, TheExcerptIsTheOneGivenOrTheLoudestThirtySeconds)
{
    struct Case
    {
        const char* what;
        // Where the 30 s at full level begin, in seconds; 20 makes them end with the 50 s input.
        double loudFrom;
        juce::StringArray extra;
        const char* chosen;
        double startSeconds, lengthSeconds;
    };

    // The last case asks for a quiet part, 47 s to 50 s, while the loud part runs from 12 s to 42
    // s. The choice given must win over the loudest, and an excerpt may end exactly at the input's
    // end.
    const Case cases[] {
        { "the loudest in the middle", 12.0, {}, "loudest", 12.0, 30.0 },
        { "the loudest first", 0.0, {}, "loudest", 0.0, 30.0 },
        { "the loudest last", 20.0, {}, "loudest", 20.0, 30.0 },
        { "given, ending where the input ends", 12.0, { "--excerpt", "47:3" }, "given", 47.0, 3.0 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        auto signal = test::makeSignal (1, static_cast<int> (50 * sampleRate), sampleRate);

        // Everything outside the loud 30 s drops by 40 dB. With loudFrom at 12, samples 96000 to
        // 335999 keep their level.
        for (int i = 0; i < signal.getNumSamples(); ++i)
            if (i < testCase.loudFrom * sampleRate || i >= (testCase.loudFrom + 30.0) * sampleRate)
                signal.setSample (0, i, signal.getSample (0, i) * 0.01f);

        writeAudioFile (file ("swell.wav"), signal, sampleRate, 24);
        auto arguments = testCase.extra;
        // Each case writes over the page of the one before, hence --force.
        arguments.addArray ({ "--preset", "Clean Lift", "--force" });
        const auto run = audition ("swell.wav", arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto excerpt = pageData()["excerpt"];
        EXPECT_EQ (excerpt["chosen"].toString(), testCase.chosen);
        // The start may be up to 0.05 s off, but the length must be exact to the frame: 30 s is
        // 240000.
        EXPECT_NEAR (static_cast<double> (excerpt["start_s"]), testCase.startSeconds, 0.05);
        EXPECT_EQ (static_cast<juce::int64> (excerpt["frames"]), static_cast<juce::int64> (testCase.lengthSeconds * sampleRate));
    }
}

// The page plays the input's depth, or 24 bits for float and deeper integers.
TEST_F (Audition, ThePagePlaysTheInputsDepthUpTo24Bits)
{
    // Input bits, then the bits the page plays. The 32 here is float; 32-bit integers are tried
    // separately after the loop.
    const std::pair<int, int> depths[] { { 8, 8 }, { 16, 16 }, { 24, 24 }, { 32, 24 } };
    const auto signal = test::makeSignal (2, static_cast<int> (4 * sampleRate), sampleRate);

    for (const auto [bits, played] : depths)
    {
        SCOPED_TRACE (bits);
        writeAudioFile (file ("depth.wav"), signal, sampleRate, bits);
        ASSERT_EQ (audition ("depth.wav", { "--preset", "Clean Lift", "--force" }).exitCode, 0);
        EXPECT_EQ (static_cast<int> (pageData()["bits"]), played);
        // The depth is checked in the decoded audio as well as in the page's data, since the two
        // could disagree.
        EXPECT_EQ (pageAudio (1).bits, played);
    }

    // Float and integer files both have 32 bits but differ in format, so the integer kind needs
    // its own run.
    writeInt32Wav (file ("int32.wav"), signal, sampleRate);
    ASSERT_EQ (audition ("int32.wav", { "--preset", "Clean Lift", "--force" }).exitCode, 0);
    EXPECT_EQ (static_cast<int> (pageData()["bits"]), 24) << "32-bit integers";
    EXPECT_EQ (pageAudio (1).bits, 24);
}

// Each version's figures and its spectrum against the original's are of the samples the page
// plays, rounded to their depth: in 8 bits that rounding is loud enough to show in both.
TEST_F (Audition, ThePageFiguresAreOfTheSamplesItPlays)
{
    writeAudioFile (file ("coarse.wav"), test::makeSignal (2, static_cast<int> (4 * sampleRate), sampleRate, 0.2f), sampleRate, 8);
    ASSERT_EQ (audition ("coarse.wav", { "--preset", "Warm Master" }).exitCode, 0);
    const auto data = pageData();
    std::vector<std::vector<juce::Point<double>>> spectra;

    // Version 0 is the original and version 1 is Warm Master; the spectrum comparison below needs
    // both.
    for (int version = 0; version < 2; ++version)
    {
        SCOPED_TRACE (version);
        const auto played = pageAudio (version);
        ASSERT_EQ (played.bits, 8);
        const auto measured = measureLoudness (played.samples, played.sampleRate);
        const auto figures = data["versions"][version]["excerpt"];
        // The tolerance is this tight because both sides measure the same 8-bit samples. Figures
        // taken before the rounding would differ by far more than 1e-9.
        EXPECT_NEAR (static_cast<double> (figures["integrated_lufs"]), measured.integratedLufs, 1e-9);
        EXPECT_NEAR (static_cast<double> (figures["sample_peak_dbfs"]), measured.samplePeakDbfs, 1e-9);
        EXPECT_NEAR (static_cast<double> (figures["true_peak_dbtp"]), measured.truePeakDbtp, 1e-9);

        AverageSpectrum spectrum (played.sampleRate, played.samples.getNumChannels());
        spectrum.append (played.samples, 0, played.samples.getNumSamples());
        // The whole excerpt is appended before finish(), and the smoothed bands are read only
        // after it.
        spectrum.finish();
        spectra.push_back (spectrum.smoothed());
    }

    const auto* difference = data["versions"][1]["spectrum_difference"].getArray();
    ASSERT_NE (difference, nullptr);
    // Checked before the loop, which uses one index for both lists.
    ASSERT_EQ (static_cast<size_t> (difference->size()), spectra[0].size());

    // Each band is the version's level minus the original's, rounded to two decimals: -3.456
    // becomes -345.6, then -346, then -3.46. Rounding the same way here allows the 1e-9 tolerance.
    for (size_t band = 0; band < spectra[0].size(); ++band)
        EXPECT_NEAR (static_cast<double> ((*difference)[static_cast<int> (band)]), std::round ((spectra[1][band].y - spectra[0][band].y) * 100.0) / 100.0, 1e-9)
            << spectra[0][band].x << " Hz";
}

// The command each version shows is the one to type: the shell reads every argument back as it
// was, whatever the input's name holds.
TEST_F (Audition, TheCommandReadsBackAsItsArguments)
{
    // A single quote ends a single-quoted word, while $HOME and backticks are still expanded
    // inside double quotes. Putting plain quotes of either kind around this name would therefore
    // change it.
    const juce::String name = "it's \"$HOME\" `x` \\ a.wav";
    ASSERT_TRUE (file ("in.wav").copyFileTo (file (name)));
    ASSERT_EQ (audition (name, { "--preset", "Warm Master", "--set", "drive=3" }).exitCode, 0);
    const auto command = pageData()["versions"][1]["command"].toString();

    // The shell splits the command into words and printf repeats its format for each, giving one
    // argument per line. The command itself is not run, because its words are only printf's
    // arguments.
    auto* shell = ::popen (("printf '%s\\n' " + command).toRawUTF8(), "r");
    ASSERT_NE (shell, nullptr);
    juce::String words;
    char chunk[4096];

    for (size_t got; (got = std::fread (chunk, 1, sizeof (chunk), shell)) > 0;)
        words += juce::String::fromUTF8 (chunk, static_cast<int> (got));

    // Unbalanced quotes make the shell fail, which shows here as a status other than 0.
    ASSERT_EQ (::pclose (shell), 0) << command;
    const auto arguments = juce::StringArray::fromLines (words.trimEnd());
    // Stops the test before the fixed positions below are read from a list that is too short.
    ASSERT_GE (arguments.size(), 3) << command;
    EXPECT_EQ (arguments[0], "corvane-render");
    EXPECT_EQ (arguments[1], path (name)) << command;
    EXPECT_TRUE (arguments.contains ("Warm Master")) << command;
    EXPECT_TRUE (arguments.contains ("drive=3")) << command;
}

// The order of the parts matters. The refusals come first, while page is still empty, then the
// folder that cannot be written and the page that must be kept, and only then the runs that
// succeed.
TEST_F (Audition, BadInputIsOneLineAndWritesNothing)
{
    writeAudioFile (file ("short.wav"), test::makeSignal (2, static_cast<int> (2.5 * sampleRate), sampleRate), sampleRate, 16);
    // 17 versions of 31 s of stereo at 192 kHz: 202 million samples, past what a page holds.
    juce::AudioBuffer<float> silence (2, 31 * 192000);
    // A new AudioBuffer's samples are not initialised, so the silence has to be written.
    silence.clear();
    writeAudioFile (file ("long.wav"), silence, 192000.0, 16);
    ASSERT_TRUE (file ("broken.wav").replaceWithText ("RIFF, but nothing of a WAV file after it"));
    ASSERT_TRUE (file ("not.state").replaceWithText ("not a state"));

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        // In the cases below, 2 is for arguments that are wrong in themselves, such as 17 versions
        // or an unknown preset. 1 is for what shows only with the files at hand, such as an
        // excerpt past the input's end.
        int exitCode;
    };

    // A --vary range counts both ends, so 0:16:1 makes 17 versions and 0:15:1 makes 16. The second
    // is within the limit on versions, so its refusal comes from the size of the audio.
    const Case cases[] {
        { "a missing input", { "audition", path ("none.wav"), "--out", path ("page") }, 1 },
        { "an input that is no audio", { "audition", path ("broken.wav"), "--out", path ("page") }, 1 },
        { "a missing state file", { "audition", path ("in.wav"), "--out", path ("page"), "--state", path ("none.state") }, 1 },
        { "a state file that is none", { "audition", path ("in.wav"), "--out", path ("page"), "--state", path ("not.state") }, 1 },
        { "a folder that is a file", { "audition", path ("in.wav"), "--out", path ("in.wav") }, 1 },
        { "an excerpt past the end", { "audition", path ("in.wav"), "--out", path ("page"), "--excerpt", "2:3" }, 1 },
        { "an input shorter than 3 s", { "audition", path ("short.wav"), "--out", path ("page") }, 1 },
        { "an excerpt shorter than 3 s", { "audition", path ("in.wav"), "--out", path ("page"), "--excerpt", "0:2.5" }, 2 },
        { "an excerpt without a length", { "audition", path ("in.wav"), "--out", path ("page"), "--excerpt", "1" }, 2 },
        { "17 versions", { "audition", path ("in.wav"), "--out", path ("page"), "--vary", "drive=0:16:1" }, 2 },
        { "a page too large to load", { "audition", path ("long.wav"), "--out", path ("page"), "--excerpt", "all", "--vary", "drive=0:15:1" }, 1 },
        { "an unknown preset", { "audition", path ("in.wav"), "--out", path ("page"), "--preset", "Nope" }, 2 },
        { "no folder", { "audition", path ("in.wav") }, 2 },
        { "two inputs", { "audition", path ("in.wav"), path ("in.wav"), "--out", path ("page") }, 2 },
    };

    for (const auto& [what, arguments, exitCode] : cases)
    {
        SCOPED_TRACE (what);
        const auto run = runRenderer (arguments);
        EXPECT_EQ (run.exitCode, exitCode) << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        // A file left behind by one case would fail the later ones too, since the folder is not
        // emptied between them.
        EXPECT_TRUE (contents ("page").isEmpty()) << contents ("page").joinIntoString (" ");
    }

    // Root writes anywhere: a folder without write permission stops only others.
    if (::geteuid() != 0)
    {
        file ("page").setReadOnly (true);
        EXPECT_EQ (audition ("in.wav", {}).exitCode, 1);
        // Write permission must come back, or the steps below could not put files there. The check
        // above is an EXPECT, so this line runs even when it fails.
        file ("page").setReadOnly (false);
    }

    // A page that exists stays as it is without --force.
    ASSERT_TRUE (file ("page").getChildFile ("index.html").replaceWithText ("mine"));
    EXPECT_EQ (audition ("in.wav", { "--preset", "Clean Lift" }).exitCode, 1);
    // The listing shows that no script or audio was put beside the file already there.
    EXPECT_EQ (contents ("page"), juce::StringArray { "index.html" });
    EXPECT_EQ (file ("page").getChildFile ("index.html").loadFileAsString(), "mine");

    // Sixteen versions are as many as a page holds.
    const auto sixteen = audition ("in.wav", { "--vary", "drive=0:15:1", "--force" });
    EXPECT_EQ (sixteen.exitCode, 0) << sixteen.output;
    // Sixteen variations and the original, which does not count towards the limit.
    EXPECT_EQ (pageData()["versions"].size(), 17);

    // Replaced by a page of fewer versions, the earlier page's further audio goes with it.
    ASSERT_EQ (audition ("in.wav", { "--preset", "Clean Lift", "--force" }).exitCode, 0);
    // The page before had audio files 0 to 16; now only 0, the original, and 1, the preset, may
    // remain.
    EXPECT_EQ (contents ("page"), juce::StringArray ({ "audition-audio-0.js", "audition-audio-1.js", "audition-data.js", "audition.css",
                                                       "audition.js", "index.html" }));
}

// Each refusal says what differs, in figures that differ, before anything renders.
TEST_F (Audition, RefusalsShowTheFiguresThatDiffer)
{
    // With one decimal, 2.96 s would read as 3.0 s and the refusal would contradict itself.
    writeAudioFile (file ("short.wav"), test::makeSignal (1, static_cast<int> (2.96 * sampleRate), sampleRate), sampleRate, 16);
    // The file lasts 4 s, long enough for an audition, so the rate is the reason left to refuse
    // it.
    writeAudioFile (file ("fast.wav"), test::makeSignal (1, 4 * 768000, 768000.0), 768000.0, 16);

    // The first string names the input and the rest are options. In the first case 1.02 + 3 gives
    // an end of 4.02 s, just past the 4 s input.
    const std::pair<juce::StringArray, const char*> cases[] {
        { { "in.wav", "--excerpt", "1.02:3" }, "the excerpt ends at 4.02 s, after the input's end at 4.00 s" },
        { { "short.wav" }, "the excerpt is 2.96 s long; an audition needs at least 3.00 s" },
        // FLAC holds no such rate: said before a version renders, not after all have.
        { { "fast.wav", "--vary", "drive=0:15:1" }, "cannot write 16-bit FLAC file at 768000 Hz" },
    };

    for (const auto& [arguments, message] : cases)
    {
        // The list is const, so the input's name is taken off a copy, leaving the options.
        auto extra = arguments;
        extra.remove (0);
        const auto run = audition (arguments[0], extra);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        // Only the start of the output is compared, so more text may follow the message.
        EXPECT_TRUE (run.output.startsWith (juce::String ("corvane-render: ") + message)) << run.output;
        EXPECT_TRUE (contents ("page").isEmpty());
    }
}

// With --force too, no page file is written over a file the audition reads, by whatever name
// or link leads to it.
TEST_F (Audition, ThePageIsNeverWrittenOverWhatItReads)
{
    // This is a real state, so its case is not refused merely for being unreadable, as not.state
    // is in another test.
    const auto state = stateWith ({ { "drive", "6" } });
    // Valid inputs are placed under names the page itself uses, so writing the page would destroy
    // what is being read.
    ASSERT_TRUE (file ("in.wav").copyFileTo (file ("page/index.html")));
    ASSERT_TRUE (file ("in.wav").copyFileTo (file ("page/audition-audio-1.js")));
    ASSERT_TRUE (file ("page/audition.css").replaceWithData (state.getData(), state.getSize()));
    ASSERT_TRUE (file ("linked").createDirectory());
    // Here the input's own path lies outside the output folder; only following the link shows that
    // index.html is the same file.
    ASSERT_EQ (::symlink (path ("in.wav").toRawUTF8(), path ("linked/index.html").toRawUTF8()), 0);

    const std::pair<juce::StringArray, const char*> cases[] {
        { { "audition", path ("page/index.html"), "--out", path ("page"), "--force" }, "page/index.html is a file the audition reads" },
        { { "audition", path ("page/audition-audio-1.js"), "--out", path ("page"), "--force" }, "page/audition-audio-1.js is a file the audition reads" },
        { { "audition", path ("in.wav"), "--out", path ("page"), "--state", path ("page/audition.css"), "--force" }, "page/audition.css is a file the audition reads" },
        { { "audition", path ("in.wav"), "--out", path ("linked"), "--force" }, "linked/index.html is a file the audition reads" },
    };

    // Taken before the loop, so that every case is compared with the untouched folder and input.
    const auto before = contents ("page");
    const auto input = bytesOf ("in.wav");

    for (const auto& [arguments, message] : cases)
    {
        const auto run = runRenderer (arguments);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains (message)) << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        EXPECT_EQ (contents ("page"), before);
        EXPECT_EQ (contents ("linked"), juce::StringArray { "index.html" });
        // These files exist beforehand, so a listing would look the same after an overwrite; only
        // their bytes can show it.
        EXPECT_TRUE (bytesOf ("page/index.html") == input && bytesOf ("in.wav") == input);
        EXPECT_TRUE (bytesOf ("page/audition.css") == state);
    }
}
