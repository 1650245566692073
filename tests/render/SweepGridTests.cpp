// How --vary texts become a grid, and what is refused, in-process.

#include "terminal/Failures.h"
#include "sweep/SweepGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    // The processor's parameters want JUCE's GUI side up.
    class SweepGridTest : public ::testing::Test
    {
    protected:
        const juce::ScopedJuceInitialiser_GUI juceRunning;
    };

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
    const auto grid = parseSweepGrid ({ "drive=0:6:3", "color=N,R", "mix=0:1:0.25" });

    ASSERT_EQ (grid.axes.size(), 3u);
    EXPECT_EQ (grid.axes[0].values, (juce::StringArray { "0", "3", "6" }));
    EXPECT_EQ (grid.axes[2].values, (juce::StringArray { "0", "0.25", "0.5", "0.75", "1" }));
    EXPECT_EQ (grid.size(), 30u);

    using Settings = std::vector<std::pair<juce::String, juce::String>>;
    EXPECT_EQ (grid.settingsAt (0), (Settings { { "drive", "0" }, { "color", "N" }, { "mix", "0" } }));
    EXPECT_EQ (grid.settingsAt (6), (Settings { { "drive", "0" }, { "color", "R" }, { "mix", "0.25" } }));
    EXPECT_EQ (grid.settingsAt (29), (Settings { { "drive", "6" }, { "color", "R" }, { "mix", "1" } }));
    EXPECT_EQ (parseSweepGrid ({ "drive=24:24:1" }).size(), 1u);

    // 0.3 / 0.1 is 2.9999999999999996 in binary: the step still lands on TO.
    EXPECT_EQ (parseSweepGrid ({ "drive=0:0.3:0.1" }).axes[0].values, (juce::StringArray { "0", "0.1", "0.2", "0.3" }));
}

TEST_F (SweepGridTest, RefusesWhatItCannotRenderNamingThePart)
{
    const struct
    {
        juce::StringArray varied;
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

    EXPECT_EQ (refusalOf ({ "drive=0:15:1", "texture=0:15:1" }), "accepted") << "256 settings are allowed";
}
