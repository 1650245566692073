// The window reads and writes per-user files (its size, the user's presets): every test of this
// program runs with a home and a settings folder of its own, removed at the end, never the user's.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    struct ScratchHome : ::testing::Environment
    {
        void SetUp() override
        {
            ASSERT_TRUE (home.createDirectory());
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override { home.deleteRecursively(); }

        juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvane-window-home", "") };
    };

    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new ScratchHome);
}
