// The window reads and writes per-user files (its size, the user's presets): every test of this
// program runs with a home and a settings folder of its own, removed at the end, never the user's.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
    struct ScratchHome : ::testing::Environment
    {
        // mkdtemp, so programs run side by side (ctest -j) never share, or remove, one another's home.
        void SetUp() override
        {
            std::string path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("corvane-window-home-XXXXXX").getFullPathName().toStdString();
            ASSERT_NE (mkdtemp (path.data()), nullptr);
            home = juce::File (path);
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override { home.deleteRecursively(); }

        juce::File home;
    };

    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new ScratchHome);
}
