// How --vary texts become a grid, and what is refused, in-process.

#include "reports/JsonReport.h"
#include "terminal/Failures.h"
#include "sweep/SweepGrid.h"
#include "sweep/SweepPlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    // The processor's parameters want JUCE's GUI side up.
    class SweepGridTest : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture for each test, so JUCE starts before the body runs and
        // shuts down after it.
        const juce::ScopedJuceInitialiser_GUI juceRunning;
    };

    // Gives the text of the refusal, or "accepted" when the grid parses; the grid itself is
    // dropped. Nothing but a UsageError is caught, so an exception of another type still fails the
    // calling test.
    juce::String refusalOf (const juce::StringArray& varied)
    {
        try
        {
            parseSweepGrid (varied);
        }
        catch (const UsageError& error)
        {
            return error.what();
        }

        return "accepted";
    }
}

TEST_F (SweepGridTest, RangesAndListsGiveTheirValuesFirstAxisSlowest)
{
    // Three drives, two colors and five mixes: 3 x 2 x 5 = 30 settings.
    const auto grid = parseSweepGrid ({ "drive=0:6:3", "color=N,R", "mix=0:1:0.25" });

    ASSERT_EQ (grid.axes.size(), 3u);
    EXPECT_EQ (grid.axes[0].values, (juce::StringArray { "0", "3", "6" }));
    EXPECT_EQ (grid.axes[2].values, (juce::StringArray { "0", "0.25", "0.5", "0.75", "1" }));
    EXPECT_EQ (grid.size(), 30u);

    using Settings = std::vector<std::pair<juce::String, juce::String>>;
    // The last axis turns fastest, so one color spans 5 settings and one drive 10. Index 6 is 0 x
    // 10 + 1 x 5 + 1: first drive, second color, second mix. Index 29 is 2 x 10 + 1 x 5 + 4, the
    // last value of all three.
    EXPECT_EQ (grid.settingsAt (0), (Settings { { "drive", "0" }, { "color", "N" }, { "mix", "0" } }));
    EXPECT_EQ (grid.settingsAt (6), (Settings { { "drive", "0" }, { "color", "R" }, { "mix", "0.25" } }));
    EXPECT_EQ (grid.settingsAt (29), (Settings { { "drive", "6" }, { "color", "R" }, { "mix", "1" } }));
    // FROM may equal TO: that is a range of one value, not an error.
    EXPECT_EQ (parseSweepGrid ({ "drive=24:24:1" }).size(), 1u);

    // 0.3 / 0.1 is 2.9999999999999996 in binary: the step still lands on TO.
    EXPECT_EQ (parseSweepGrid ({ "drive=0:0.3:0.1" }).axes[0].values, (juce::StringArray { "0", "0.1", "0.2", "0.3" }));
}

TEST_F (SweepGridTest, RefusesWhatItCannotRenderNamingThePart)
{
    const struct
    {
        juce::StringArray varied;
        // A fragment the message must contain, not the whole of it, so the wording around it may
        // change.
        const char* named;
    } refusals[] {
        { { "drive" }, "wants ID=FROM:TO:STEP" },
        { { "drive=" }, "wants ID=FROM:TO:STEP" },
        { { "drive=0:10" }, "FROM:TO:STEP, three numbers" },
        { { "drive=0:x:1" }, "three numbers" },
        { { "drive=0:10:3" }, "steps of 3 from 0 do not land on 10" },
        { { "drive=6:0:1" }, "TO not below FROM" },
        { { "drive=0:6:0" }, "step must be above 0" },
        { { "drive=0:30:6" }, "drive 30 is outside 0 to 24" },
        { { "drive=1.234" }, "1.234 is not a step of 0.01" },
        { { "drive=3,,6" }, "an empty value" },
        { { "drive=3,3" }, "twice" },
        { { "drive=0,-0" }, "a value is there twice ('-0')" },
        { { "drive=6,6 dB" }, "a value is there twice ('6 dB')" },
        { { "color=R,N,R" }, "a value is there twice ('R')" },
        { { "warmth=1,2" }, "unknown parameter 'warmth'" },
        { { "color=N,Q" }, "color must be one of" },
        { { "color=0:2:1" }, "color must be one of" },
        { { "drive=x" }, "drive wants a number" },
        { { "drive=0,6", "drive=12" }, "drive is already varied" },
        { { "drive=0:24:0.01" }, "more than 256 values" },
        { { "drive=0:15:1", "texture=0:16:1" }, "more than 256 settings (drive 16 x texture 17)" },
    };

    for (const auto& refusal : refusals)
        EXPECT_TRUE (refusalOf (refusal.varied).contains (refusal.named))
            << refusal.varied.joinIntoString (" ") << ": " << refusalOf (refusal.varied);

    // 16 x 16 = 256 is the limit itself and passes, where the last row above, 16 x 17 = 272, is
    // one texture too many.
    EXPECT_EQ (refusalOf ({ "drive=0:15:1", "texture=0:15:1" }), "accepted") << "256 settings are allowed";
}

// sweep.png: axes with units, values as the plug-in's window shows them, and a line that lies on
// another drawn with rings and named after it. Here texture 100 % moves only the true peak (and so
// the peak-to-loudness ratio): its line lies on texture 0 %'s in the loudness and range panels.
TEST_F (SweepGridTest, ThePlotNamesUnitsAndValuesAndShowsLinesThatCoincide)
{
    SweepResults results;
    // Three drives by two textures give six entries, with the two textures of a drive next to each
    // other.
    results.grid = parseSweepGrid ({ "drive=0:6:3", "texture=0,100" });
    results.inputFigures = { -20.0, 3.0, -6.0, -6.0 };

    for (size_t index = 0; index < results.grid.size(); ++index)
    {
        SweepEntry entry;
        entry.varied = results.grid.settingsAt (index);
        PluginSettings settings;
        settings.values = entry.varied;
        entry.parameters = parametersOf (settings);
        // The axes keep the order they were given in, so the first pair is drive and the second
        // texture.
        const auto drive = entry.varied[0].second.getDoubleValue();
        const auto peakShift = entry.varied[1].second == "100" ? 1.0 : 0.0;
        // At drive 6 the figures are -22, 3, -9 and -9 with texture 0, and the third becomes -8
        // with texture 100. The peak-to-loudness ratio then goes from 13 to 14, while loudness and
        // range stay equal.
        entry.output = { -20.0 - drive / 3.0, 3.0, -6.0 - drive / 2.0 + peakShift, -6.0 - drive / 2.0 };
        results.entries.push_back (entry);
    }

    const auto panels = sweepPanels (results);
    ASSERT_EQ (panels.size(), 4u);

    for (const auto& panel : panels)
    {
        EXPECT_EQ (panel.x.label, "Drive (dB)");
        EXPECT_TRUE (panel.y.label.contains ("(LUFS)") || panel.y.label.contains ("(dBTP)") || panel.y.label.contains ("(LU)")) << panel.y.label;
    }

    const auto& loudness = panels[0].series;
    ASSERT_GE (loudness.size(), 2u);
    EXPECT_EQ (loudness[0].name, "Texture 0 %");
    // The later line of a coinciding pair carries both the rings and the double name; the first
    // keeps its plain name and look.
    EXPECT_EQ (loudness[1].name, "Texture 100.00 % = Texture 0 %");
    EXPECT_FALSE (loudness[0].markers);
    EXPECT_TRUE (loudness[1].markers);

    EXPECT_FALSE (panels[1].series[1].markers) << "a true peak 1 dB apart is told apart";
    EXPECT_FALSE (panels[2].series[1].markers);
    // The range is 3 at every setting, so here the two lines meet again.
    EXPECT_TRUE (panels[3].series[1].markers);
}
