// What Oversample does to the colours: their filters are designed for the host's rate and run at
// the raised rate, so every corner moves up by the factor. docs/colour-oversampling.md holds the
// figures measured here, and the help and the README quote them; this test measures them again
// and checks every one. CORVANE_WRITE_COLOUR_TABLE=FILE writes the table instead
// (scripts/colour-oversampling-table.sh).

#include "PinkNoise.h"
#include "RenderTestSupport.h"

#include "loudness/LoudnessMeter.h"
#include "plots/PlotMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
    constexpr double hostRate = 48000.0;
    constexpr int fftOrder = 16;
    // About 0.73 Hz (48000 / 65536). RelativeResponse::at turns Hz into a bin number with it, so
    // the responses must be measured with this same rate and order.
    constexpr double binWidth = hostRate / static_cast<double> (1 << fftOrder);

    // The position is the factor's logarithm to base 2, which factorOf relies on: OFF at 0 gives
    // 1, 4x at 2 gives 4, 16x at 4 gives 16.
    const char* const oversampleChoices[] { "OFF", "2x", "4x", "8x", "16x" };

    struct ColourCorners
    {
        const char* colour;
        // In Hz, before any move. A lowHz of 0 marks a colour without corners, which skips the fit
        // in measureRows and gives "none" in cornersText.
        double lowHz, highHz;
        const char* low; // what the low corner is
    };

    // The lowest and highest corner of each colour as designed (colour N has none).
    const ColourCorners colourCorners[] { { "N", 0.0, 0.0, "" },
                                          { "R", 35.0, 10000.0, "high-pass" },
                                          { "S", 25.0, 8000.0, "low cut" },
                                          { "O", 30.0, 8000.0, "low cut" } };

    int factorOf (int choice) { return 1 << choice; }

    // dB against colour N at the same Oversample, linearly between bins.
    struct RelativeResponse
    {
        std::vector<double> decibels;

        RelativeResponse (const char* colour, const char* oversample)
        {
            const auto response = colourResponse (colour, oversample, hostRate, fftOrder);
            const auto reference = colourResponse ("N", oversample, hostRate, fftOrder);

            // Subtracting N at the same Oversample takes the oversampler's own response out, so
            // what is left is what the colour adds.
            for (size_t bin = 0; bin < response.size(); ++bin)
                decibels.push_back (response[bin] - reference[bin]);
        }

        // hz must stay below the last bin, since the next one up is read as well. 100 Hz falls at
        // position 136.53, so the result is bin 136 plus 0.53 of the step to bin 137.
        double at (double hz) const
        {
            const auto position = hz / binWidth;
            const auto bin = static_cast<size_t> (position);
            const auto fraction = position - static_cast<double> (bin);
            return decibels[bin] + fraction * (decibels[bin + 1] - decibels[bin]);
        }
    };

    // How far the response at a choice is the response at OFF moved up the frequency axis: the
    // stretch s for which response (f s) best matches responseOff (f), in the least-squares sense
    // over log-spaced f from 20 Hz to 20 kHz / factor (where the moved response is still in the
    // host's band).
    double measuredShift (const RelativeResponse& off, const RelativeResponse& moved, int factor)
    {
        std::vector<double> frequencies;

        // 24 points to the octave, so that an octave of bass counts as much as one of treble: 240
        // points at OFF, and 144 at 16x, where the range ends at 1250 Hz.
        for (auto hz = 20.0; hz <= 20000.0 / factor; hz *= std::pow (2.0, 1.0 / 24.0))
            frequencies.push_back (hz);

        const auto misfit = [&] (double log2Shift)
        {
            const auto shift = std::exp2 (log2Shift);
            auto sum = 0.0;

            // With log2Shift at 2, the moved response at 400 Hz is held against the OFF response
            // at 100 Hz. The cap keeps the lookup inside the band: at 4x the search tries
            // stretches up to 8, which would take 5000 Hz to 40 kHz.
            for (const auto hz : frequencies)
                sum += juce::square (moved.at (std::min (hz * shift, 23000.0)) - off.at (hz));

            return sum;
        };

        // A coarse look over half to twice the factor, then a golden-section search around the best.
        auto best = std::log2 (static_cast<double> (factor)) - 1.0;

        // The coarse pass comes first because a golden-section search assumes a single minimum in
        // its bracket. At 4x it tries exponents from 1 to 3, that is stretches from 2 to 8, in
        // steps of 1/48 octave.
        for (auto candidate = best; candidate <= std::log2 (static_cast<double> (factor)) + 1.0; candidate += 1.0 / 48.0)
            if (misfit (candidate) < misfit (best))
                best = candidate;

        auto low = best - 1.0 / 48.0, high = best + 1.0 / 48.0;
        const auto golden = (std::sqrt (5.0) - 1.0) / 2.0;

        // Each round keeps 0.618 of the bracket, the part around the better probe, so 60 rounds
        // shrink its 1/24 octave to about 1e-14, far finer than the table's 0.01.
        for (int i = 0; i < 60; ++i)
        {
            const auto a = high - golden * (high - low), b = low + golden * (high - low);

            if (misfit (a) < misfit (b))
                high = b;
            else
                low = a;
        }

        return std::exp2 ((low + high) / 2.0);
    }

    // The audio is taken by value since the processor works on it in place; measureRows passes the
    // same noise and loop for each setting and needs them unchanged.
    double loudnessThrough (const char* colour, const char* oversample, juce::AudioBuffer<float> audio, double sampleRate)
    {
        processThroughPlugin ({ { colorID, colour }, { oversampleID, oversample } }, sampleRate, audio);
        return measureLoudness (audio, sampleRate).integratedLufs;
    }


    struct Row
    {
        juce::String colour, oversample;
        double shift = 0.0;        // 0 for colour N, which has no corners
        double gainAt100Hz = 0.0;  // dB against colour N at the same Oversample
        double pinkNoiseChange = 0.0; // LU against the same colour at OFF
        double demoLoopChange = 0.0;
    };

    // The rows come out colour by colour, five settings each, and others depend on that order:
    // tableText and the first test recover the setting as i % 5, and the second test finds R at 4x
    // in row 1 * 5 + 2 = 7.
    std::vector<Row> measureRows()
    {
        const auto pinkNoise = makePinkNoise (2, static_cast<int> (10 * hostRate), -20.0f, 25);
        const auto demoLoop = readAudioFile (juce::File (CORVANE_SOURCE_DIR).getChildFile ("demo/loop.flac"));
        std::vector<Row> rows;

        for (const auto& corners : colourCorners)
        {
            // The baselines at OFF are measured once per colour. The loop below goes through OFF
            // again, where a setting is compared with itself and the shift comes out as 1.
            const RelativeResponse off (corners.colour, "OFF");
            const auto pinkNoiseOff = loudnessThrough (corners.colour, "OFF", pinkNoise, hostRate);
            const auto demoLoopOff = loudnessThrough (corners.colour, "OFF", demoLoop.samples, demoLoop.sampleRate);

            for (int choice = 0; choice < 5; ++choice)
            {
                const auto* oversample = oversampleChoices[choice];
                const RelativeResponse response (corners.colour, oversample);
                Row row { corners.colour, oversample };
                // N against itself is 0 dB at all frequencies, so any stretch would fit equally
                // well; the 0 stands for no shift and is written as a dash.
                row.shift = corners.lowHz > 0.0 ? measuredShift (off, response, factorOf (choice)) : 0.0;
                row.gainAt100Hz = response.at (100.0);
                row.pinkNoiseChange = loudnessThrough (corners.colour, oversample, pinkNoise, hostRate) - pinkNoiseOff;
                row.demoLoopChange = loudnessThrough (corners.colour, oversample, demoLoop.samples, demoLoop.sampleRate) - demoLoopOff;
                rows.push_back (row);
            }
        }

        return rows;
    }

    juce::String signedFixed (double value, int decimals)
    {
        const auto rounded = juce::String (std::abs (value), decimals);
        // The sign is decided after rounding, so that -0.04 at one decimal reads 0.0 and not -0.0,
        // while 0.26 reads +0.3.
        const auto isZero = rounded.getDoubleValue() == 0.0;
        return (isZero ? "" : value < 0.0 ? "-" : "+") + rounded;
    }

    juce::String hertz (double hz)
    {
        return hz >= 1000.0 ? juce::String (hz / 1000.0) + " kHz" : juce::String (juce::roundToInt (hz)) + " Hz";
    }

    // Where the designed corners act at the raised rate.
    juce::String cornersText (const ColourCorners& corners, int factor)
    {
        if (corners.lowHz == 0.0)
            return "none";

        // R's 10 kHz shelf acts at 20 kHz at 2x, still inside the band, and at 40 kHz at 4x, above
        // the 24 kHz where the band of a 48 kHz host ends.
        const auto high = corners.highHz * factor;
        return juce::String (corners.low) + " " + hertz (corners.lowHz * factor) + ", shelf "
               + (high > hostRate / 2.0 ? "above the band (" + hertz (high) + ")" : hertz (high));
    }

    // The colour must be one from colourCorners, since the search result is dereferenced directly;
    // the rows take theirs from that table.
    const ColourCorners& cornersOf (const juce::String& colour)
    {
        return *std::find_if (std::begin (colourCorners), std::end (colourCorners), [&] (const auto& c) { return colour == c.colour; });
    }

    juce::String tableText (const std::vector<Row>& rows)
    {
        juce::String text;
        text << "# Colour by oversampling\n\n"
             << "The colours' filters are designed for the host's sample rate and run at the oversampled rate\n"
             << "(as the plug-in always has, and saved sessions rely on), so at 2x to 16x every corner of a\n"
             << "colour moves up by the factor, and a corner above the host's band leaves it. Measured on the\n"
             << "plug-in's processor at a host rate of 48 kHz, drive 0 dB, mix 100 %:\n\n"
             << "- shift: how far the colour's response (against colour N at the same Oversample) has moved up\n"
             << "  the frequency axis from its response at OFF, fitted over 20 Hz to 20 kHz / factor, rounded to\n"
             << "  0.01. It is the factor to within 1 %: the rest is JUCE's filters setting memories under 1e-8\n"
             << "  to zero at each block's end, which trims the slow tail of the impulse measured;\n"
             << "- corners: the lowest and highest corner as designed, where they act at the raised rate (a\n"
             << "  shelf above 24 kHz has left the host's band);\n"
             << "- at 100 Hz: the colour's gain there, against colour N at the same Oversample, in dB rounded to\n"
             << "  0.1;\n"
             << "- loudness: the change of integrated loudness (EBU R128) against the same colour at OFF, in LU\n"
             << "  rounded to 0.1, of 10 s of stereo pink noise at -20 dBFS RMS (as loud in every octave) and of\n"
             << "  the demo loop (`demo/loop.flac`, 44.1 kHz, most of its loudness in the bass, as in most\n"
             << "  mixes). N's rows are the oversampler alone.\n\n"
             << "`tests/render/ColourOversamplingTests.cpp` measures every figure again and fails if one is more\n"
             << "than half its last digit away; `scripts/colour-oversampling-table.sh` writes this file.\n\n"
             << "| Colour | Oversample | Shift | Corners | At 100 Hz | Pink noise | Demo loop |\n"
             << "|---|---|---|---|---|---|---|\n";

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            // The tests read this layout back: the first one cuts off the x in front of the shift
            // as a single character, and the units come after the numbers so that getDoubleValue
            // stops at them.
            text << "| " << row.colour << " | " << row.oversample << " | " << (row.shift > 0.0 ? "x" + juce::String (row.shift, 2) : "-")
                 << " | " << cornersText (cornersOf (row.colour), factorOf (static_cast<int> (i % 5))) << " | "
                 << signedFixed (row.gainAt100Hz, 1) << " dB | " << signedFixed (row.pinkNoiseChange, 1) << " LU | "
                 << signedFixed (row.demoLoopChange, 1) << " LU |\n";
        }

        return text;
    }

    // The table's cells, row by row, as written in the file.
    std::vector<juce::StringArray> tableCells (const juce::String& text)
    {
        std::vector<juce::StringArray> cells;

        // Data rows begin with a bar and a space; the ruler under the header begins with a bar and
        // a dash, and the header is left out by its first word.
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.startsWith ("| ") && ! line.startsWith ("| Colour"))
            {
                // Both outer bars are cut first, or splitting at the bars would add empty cells at
                // the ends and move the seven columns.
                auto row = juce::StringArray::fromTokens (line.substring (1).upToLastOccurrenceOf ("|", false, false), "|", "");
                row.trim();
                cells.push_back (row);
            }

        return cells;
    }

    juce::String collapsedWhitespace (const juce::String& text)
    {
        // The sentence looked for may wrap anywhere in the help or the documents; with each run of
        // blanks and line ends made one space, it matches wherever it breaks.
        auto words = juce::StringArray::fromTokens (text, " \t\r\n", "");
        words.removeEmptyStrings();
        return words.joinIntoString (" ");
    }

    const juce::File tableFile = juce::File (CORVANE_SOURCE_DIR).getChildFile ("docs/colour-oversampling.md");
}

TEST (ColourByOversampling, TheDocumentedTableIsWhatTheProcessorDoes)
{
    const auto rows = measureRows();

    if (const auto* out = std::getenv ("CORVANE_WRITE_COLOUR_TABLE"))
    {
        // In writing mode the test compares nothing, so the new table is checked by a later run
        // without the variable.
        ASSERT_TRUE (juce::File (out).replaceWithText (tableText (rows)));
        return;
    }

    const auto documented = tableCells (tableFile.loadFileAsString());
    ASSERT_EQ (documented.size(), rows.size()) << tableFile.getFullPathName();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto& cells = documented[i];
        SCOPED_TRACE (row.colour + " at " + row.oversample);
        ASSERT_EQ (cells.size(), 7);
        EXPECT_EQ (cells[0], row.colour);
        EXPECT_EQ (cells[1], row.oversample);

        if (row.shift > 0.0)
        {
            // Half a unit of the last digit printed, with 1e-9 more for rounding in the binary
            // values: a shift of 3.987 is written x3.99, which is 0.003 away.
            EXPECT_NEAR (cells[2].substring (1).getDoubleValue(), row.shift, 0.005 + 1.0e-9);
            // Every corner moves by the factor.
            EXPECT_NEAR (row.shift / factorOf (static_cast<int> (i % 5)), 1.0, 0.01);
        }

        EXPECT_EQ (cells[3], cornersText (cornersOf (row.colour), factorOf (static_cast<int> (i % 5))));
        EXPECT_NEAR (cells[4].getDoubleValue(), row.gainAt100Hz, 0.05 + 1.0e-9);
        EXPECT_NEAR (cells[5].getDoubleValue(), row.pinkNoiseChange, 0.05 + 1.0e-9);
        EXPECT_NEAR (cells[6].getDoubleValue(), row.demoLoopChange, 0.05 + 1.0e-9);
    }
}

// The help (and so the renderer's man page), the plug-in's man page and the README quote the
// table's row of R at 4x, the first example's setting.
TEST (ColourByOversampling, TheHelpAndTheDocumentsQuoteTheTable)
{
    const auto r4x = tableCells (tableFile.loadFileAsString())[7];
    // Makes sure that row 7 is still the one quoted, should colours or settings be added or
    // reordered.
    ASSERT_EQ (r4x[0] + r4x[1], "R4x");
    // Built from the table's own cells, so that a changed figure also fails the documents that
    // quote it. From "high-pass 140 Hz, shelf ..." the part between "high-pass " and the comma
    // gives 140 Hz.
    const auto quote = "R's 35 Hz high-pass moves to " + r4x[3].fromFirstOccurrenceOf ("high-pass ", false, false).upToFirstOccurrenceOf (",", false, false)
                       + " at 4x: " + r4x[6] + " on the demo loop, " + r4x[5] + " on pink noise";

    const auto help = runRenderer (juce::StringArray { "render", "--help" });
    EXPECT_TRUE (collapsedWhitespace (help.output).contains (quote)) << quote;

    const juce::File source (CORVANE_SOURCE_DIR);
    const auto documents = source.getChildFile ("docs/plugin.md").loadFileAsString();
    EXPECT_TRUE (collapsedWhitespace (documents).contains (quote)) << quote;
    const auto manPage = source.getChildFile ("debian/corvane-mastering-tape-saturator.1").loadFileAsString();
    EXPECT_TRUE (collapsedWhitespace (manPage).contains (quote)) << quote;
}
