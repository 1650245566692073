// corvane-render audition through the built program: which versions and which excerpt the page
// gets, the loudness match, and bad input refused in one line with nothing written. The page
// itself is checked in a browser (audition/audition-page-test.py).

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include "FactoryPresets.h"

#include <unistd.h>

namespace
{
    constexpr double sampleRate = 8000.0;

    class Audition : public ScratchFolder
    {
    protected:
        Audition()
        {
            file ("page").createDirectory();
            writeAudioFile (file ("in.wav"), test::makeSignal (2, static_cast<int> (4 * sampleRate), sampleRate), sampleRate, 16);
        }

        ProgramRun audition (const juce::String& input, const juce::StringArray& extra)
        {
            juce::StringArray arguments { "audition", path (input), "--out", path ("page") };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }

        juce::var pageData() const
        {
            const auto script = file ("page").getChildFile ("audition-data.js").loadFileAsString();
            return juce::JSON::parse (script.fromFirstOccurrenceOf ("=", false, false).upToLastOccurrenceOf (";", false, false));
        }
    };
}

TEST_F (Audition, EveryPresetByDefaultWithSetForAllAndMatchedOverTheExcerpt)
{
    const auto run = audition ("in.wav", { "--set", "oversample=2x" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto data = pageData();
    const auto* versions = data["versions"].getArray();
    ASSERT_NE (versions, nullptr);
    ASSERT_EQ (versions->size(), static_cast<int> (factoryPresets().size()) + 1);
    EXPECT_EQ ((*versions)[0]["name"].toString(), "original");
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
    const auto loud = pageData()["versions"][1];
    EXPECT_EQ (static_cast<double> (loud["gain_db"]), 0.0);
    EXPECT_NEAR (static_cast<double> (loud["excerpt"]["integrated_lufs"]), static_cast<double> (loud["render"]["integrated_lufs"]), 0.5);
}

// Quiet everywhere but for 30 s from 12 s: the default excerpt is those 30 s.
TEST_F (Audition, TheDefaultExcerptIsTheLoudestThirtySeconds)
{
    auto signal = test::makeSignal (1, static_cast<int> (50 * sampleRate), sampleRate);

    for (int i = 0; i < signal.getNumSamples(); ++i)
        if (i < 12 * sampleRate || i >= 42 * sampleRate)
            signal.setSample (0, i, signal.getSample (0, i) * 0.01f);

    writeAudioFile (file ("swell.wav"), signal, sampleRate, 24);
    const auto run = audition ("swell.wav", { "--preset", "Clean Lift" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto excerpt = pageData()["excerpt"];
    EXPECT_EQ (excerpt["chosen"].toString(), "loudest");
    EXPECT_NEAR (static_cast<double> (excerpt["start_s"]), 12.0, 0.1);
    EXPECT_EQ (static_cast<juce::int64> (excerpt["frames"]), static_cast<juce::int64> (30 * sampleRate));
}

TEST_F (Audition, BadInputIsOneLineAndWritesNothing)
{
    writeAudioFile (file ("short.wav"), test::makeSignal (2, static_cast<int> (2.5 * sampleRate), sampleRate), sampleRate, 16);
    // 17 versions of 31 s of stereo at 192 kHz: 202 million samples, past what a page holds.
    juce::AudioBuffer<float> silence (2, 31 * 192000);
    silence.clear();
    writeAudioFile (file ("long.wav"), silence, 192000.0, 16);
    ASSERT_TRUE (file ("broken.wav").replaceWithText ("RIFF, but nothing of a WAV file after it"));
    ASSERT_TRUE (file ("not.state").replaceWithText ("not a state"));

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        int exitCode;
    };

    const Case cases[] {
        { "a missing input", { "audition", path ("none.wav"), "--out", path ("page") }, 1 },
        { "an input that is no audio", { "audition", path ("broken.wav"), "--out", path ("page") }, 1 },
        { "a missing state file", { "audition", path ("in.wav"), "--out", path ("page"), "--state", path ("none.state") }, 1 },
        { "a state file that is none", { "audition", path ("in.wav"), "--out", path ("page"), "--state", path ("not.state") }, 1 },
        { "a missing folder", { "audition", path ("in.wav"), "--out", path ("none") }, 1 },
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
        EXPECT_TRUE (contents ("page").isEmpty()) << contents ("page").joinIntoString (" ");
    }

    // Root writes anywhere: a folder without write permission stops only others.
    if (::geteuid() != 0)
    {
        file ("page").setReadOnly (true);
        EXPECT_EQ (audition ("in.wav", {}).exitCode, 1);
        file ("page").setReadOnly (false);
    }

    // A page that exists stays as it is without --force.
    ASSERT_TRUE (file ("page").getChildFile ("index.html").replaceWithText ("mine"));
    EXPECT_EQ (audition ("in.wav", { "--preset", "Clean Lift" }).exitCode, 1);
    EXPECT_EQ (contents ("page"), juce::StringArray { "index.html" });
    EXPECT_EQ (file ("page").getChildFile ("index.html").loadFileAsString(), "mine");

    // Sixteen versions are as many as a page holds.
    const auto sixteen = audition ("in.wav", { "--vary", "drive=0:15:1", "--force" });
    EXPECT_EQ (sixteen.exitCode, 0) << sixteen.output;
    EXPECT_EQ (pageData()["versions"].size(), 17);

    // Replaced by a page of fewer versions, the earlier page's further audio goes with it.
    ASSERT_EQ (audition ("in.wav", { "--preset", "Clean Lift", "--force" }).exitCode, 0);
    EXPECT_EQ (contents ("page"), juce::StringArray ({ "audition-audio-0.js", "audition-audio-1.js", "audition-data.js", "audition.css",
                                                       "audition.js", "index.html" }));
}
