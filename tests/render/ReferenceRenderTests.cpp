// Every line of tests/fixtures/render/cases.txt renders to exactly the samples, format and rate
// of the file the first renderer (JUCE's readers and writers) made from the same input.

#include "RenderTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
    const juce::File fixtures = juce::File (CORVANE_SOURCE_DIR).getChildFile ("tests/fixtures/render");

    struct ReferenceCase
    {
        juce::String output, input;
        juce::StringArray options;
    };

    // Each line reads output name, input name, then options: "a.wav b.wav --bits 16" gives output
    // a.wav, input b.wav and the options --bits and 16.
    std::vector<ReferenceCase> referenceCases()
    {
        std::vector<ReferenceCase> cases;
        juce::StringArray lines;
        lines.addLines (fixtures.getChildFile ("cases.txt").loadFileAsString());

        for (const auto& line : lines)
        {
            // The # must be the first character. An indented one would be read as a case.
            if (line.startsWith ("#") || line.trim().isEmpty())
                continue;

            // Splits at spaces with no quoting, so no option in the list can contain a space. Runs
            // of spaces leave empty words, which are dropped.
            auto words = juce::StringArray::fromTokens (line, " ", "");
            words.removeEmptyStrings();
            cases.push_back ({ words[0], words[1], juce::StringArray (words.begin() + 2, words.size() - 2) });
        }

        return cases;
    }
}

TEST (ReferenceRenders, EveryCaseGivesTheSamplesOfTheFirstRenderer)
{
    const auto cases = referenceCases();
    // A list that cannot be read loads as empty text, and the loop would then pass without testing
    // anything.
    ASSERT_GE (cases.size(), 10u);

    const TemporaryFolder scratch;

    for (const auto& testCase : cases)
    {
        // The rendered file keeps the reference's name, so its extension asks for the same format.
        const auto rendered = scratch.folder.getChildFile (testCase.output);
        juce::StringArray arguments { fixtures.getChildFile ("input").getChildFile (testCase.input).getFullPathName(),
                                      rendered.getFullPathName() };
        arguments.addArray (testCase.options);

        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << testCase.output << "\n" << run.output;

        const auto expected = readAudioFile (fixtures.getChildFile ("expected").getChildFile (testCase.output));
        const auto actual = readAudioFile (rendered);
        // An unreadable file comes back with no samples, and two of those would compare as equal.
        ASSERT_GT (expected.samples.getNumSamples(), 0) << testCase.output;
        EXPECT_EQ (actual.formatName, expected.formatName) << testCase.output;
        EXPECT_EQ (actual.bits, expected.bits) << testCase.output;
        EXPECT_EQ (actual.isFloat, expected.isFloat) << testCase.output;
        EXPECT_EQ (actual.sampleRate, expected.sampleRate) << testCase.output;
        EXPECT_EQ (largestDifference (actual.samples, expected.samples), 0.0f) << testCase.output;
    }
}
