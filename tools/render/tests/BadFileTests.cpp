// The generated corpus of broken files (corpus/make-corpus.py): each ends in bounded time, either
// refused with exit 1 and one line naming the file and the reason, with nothing written, or
// rendered to exactly the frames that decode.

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    bool allFinite (const juce::AudioBuffer<float>& audio)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (channel, i)))
                    return false;

        return true;
    }
}

TEST (BadFiles, EachIsRefusedOrRendersExactlyWhatDecodes)
{
    const juce::File corpus (CORVANE_BAD_AUDIO_DIR);
    juce::StringArray outcomes;
    outcomes.addLines (corpus.getChildFile ("outcomes.tsv").loadFileAsString().trimEnd());
    ASSERT_GE (outcomes.size(), 30);

    const auto folder = juce::File::createTempFile ("corvane-bad-files");

    for (const auto& line : outcomes)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        const auto& name = fields[0];
        const auto input = corpus.getChildFile (name);
        const auto output = folder.getChildFile ("out.wav");

        // Where a damaged file ends must not depend on the block size.
        for (const auto* blockSize : { "512", "61" })
        {
            const auto description = name + " with blocks of " + blockSize;
            folder.deleteRecursively();
            folder.createDirectory();

            // Seconds would be plenty; a hang shows as a time-out here, not as a stuck test run.
            const auto run = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--set", "oversample=4x",
                                            "--block", blockSize }, 30000);
            ASSERT_FALSE (run.timedOut) << description;

            if (fields[1] == "refused")
            {
                EXPECT_EQ (run.exitCode, 1) << description << "\n" << run.output;
                EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << description << "\n" << run.output;
                EXPECT_TRUE (run.output.contains (input.getFullPathName())) << description << "\n" << run.output;
                EXPECT_TRUE (run.output.contains (fields[2])) << description << "\n" << run.output;
                EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << description;
            }
            else
            {
                ASSERT_EQ (run.exitCode, 0) << description << "\n" << run.output;
                const auto rendered = readAudioFile (output);
                EXPECT_EQ (rendered.samples.getNumSamples(), fields[2].getIntValue()) << description;
                EXPECT_TRUE (allFinite (rendered.samples)) << description;
                EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << description;
            }
        }
    }

    folder.deleteRecursively();
}
