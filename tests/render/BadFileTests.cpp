// The generated corpus of broken and odd files (corpus/make-corpus.py): each ends in bounded time,
// either refused with exit 1 and one line naming the file and the reason, with nothing written, or
// rendered to exactly the frames that decode with the summary line alone (no decoder's notes).
// Lossy files decode as their reference decoders, called by the generator, decode them.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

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

    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;

        return true;
    }

    juce::StringArray corpusLines()
    {
        juce::StringArray outcomes;
        outcomes.addLines (juce::File (CORVANE_BAD_AUDIO_DIR).getChildFile ("outcomes.tsv").loadFileAsString().trimEnd());
        return outcomes;
    }

    // glibc fills each block malloc hands out with this byte (and freed ones with its complement).
    struct ScopedMallocPerturb
    {
        explicit ScopedMallocPerturb (int byte) { ::setenv ("MALLOC_PERTURB_", juce::String (byte).toRawUTF8(), 1); }
        ~ScopedMallocPerturb() { ::unsetenv ("MALLOC_PERTURB_"); }
    };
}

TEST (BadFiles, EachIsRefusedOrRendersExactlyWhatDecodes)
{
    const juce::File corpus (CORVANE_BAD_AUDIO_DIR);
    const auto outcomes = corpusLines();
    ASSERT_GE (outcomes.size(), 180);

    for (const auto& line : outcomes)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        const auto& name = fields[0];
        const auto input = corpus.getChildFile (name);

        // Where a damaged file ends must not depend on the block size.
        for (const auto* blockSize : { "512", "61" })
        {
            const auto description = name + " with blocks of " + blockSize;
            const TemporaryFolder scratch;
            const auto& folder = scratch.folder;
            const auto output = folder.getChildFile ("out.wav");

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
                const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
                const auto warnings = std::count_if (lines.begin(), lines.end(), [] (const auto& shown) { return shown.startsWith ("warning: "); });
                EXPECT_EQ (lines.size() - warnings, 1) << description << "\n" << run.output;
                const auto rendered = readAudioFile (output);
                EXPECT_EQ (rendered.samples.getNumSamples(), fields[2].getIntValue()) << description;
                EXPECT_TRUE (allFinite (rendered.samples)) << description;
                EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << description;

                // The samples, not only the length: the same as the render of what the reference
                // decoder gave (or of the same audio without the tags in front).
                if (fields.size() > 3)
                {
                    const auto like = folder.getChildFile ("like.wav");
                    const auto reference = runRenderer ({ corpus.getChildFile (fields[3]).getFullPathName(), like.getFullPathName(),
                                                          "--set", "oversample=4x", "--block", blockSize }, 30000);
                    ASSERT_EQ (reference.exitCode, 0) << description << "\n" << reference.output;
                    EXPECT_TRUE (sameSamples (readAudioFile (like).samples, rendered.samples)) << description << " differs from " << fields[3];
                }
            }
        }
    }
}

// Damaged Vorbis and Opus streams once decoded to whatever memory held: rendered with the heap
// filled with two different bytes, each lossy file (Vorbis, Opus, MPEG) must give the same exit
// status and the same output bytes.
TEST (BadFiles, LossyFilesRenderTheSameWhateverTheHeapHeld)
{
    const juce::File corpus (CORVANE_BAD_AUDIO_DIR);
    int checked = 0;

    for (const auto& line : corpusLines())
    {
        const auto name = juce::StringArray::fromTokens (line, "\t", "")[0];

        if (! name.endsWith (".ogg") && ! name.endsWith (".opus") && ! name.endsWith (".mp2") && ! name.endsWith (".mp3"))
            continue;

        std::vector<std::pair<int, juce::MemoryBlock>> results;

        for (const auto fill : { 85, 165 })
        {
            const TemporaryFolder scratch;
            const auto output = scratch.folder.getChildFile ("out.wav");
            const ScopedMallocPerturb perturb (fill);
            const auto run = runRenderer ({ corpus.getChildFile (name).getFullPathName(), output.getFullPathName() }, 30000);
            juce::MemoryBlock written;
            output.loadFileAsData (written);
            results.emplace_back (run.exitCode, written);
        }

        EXPECT_EQ (results[0].first, results[1].first) << name;
        // Refused renders write nothing, and JUCE compares two empty blocks through memcmp on null.
        const auto& [first, second] = std::tie (results[0].second, results[1].second);
        EXPECT_TRUE (first.getSize() == second.getSize() && (first.getSize() == 0 || first == second)) << name;
        ++checked;
    }

    EXPECT_GE (checked, 80);
}
