#include "HeapUsage.h"
#include "MessageLoop.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
    // One plug-in life as a host lives it: create, prepare, play, open and close the window, destroy.
    void liveOnce (int instancesAtOnce)
    {
        std::vector<std::unique_ptr<HalvekAudioProcessor>> processors;
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;

        for (int i = 0; i < instancesAtOnce; ++i)
        {
            auto& processor = *processors.emplace_back (std::make_unique<HalvekAudioProcessor>());
            test::setPlain (processor.valueTreeState, oversampleID, (float) (i % 5));
            processor.prepareToPlay (48000.0, 256);

            auto buffer = test::makeSignal (2, 1024);
            test::processInBlocks (processor, buffer, 256);

            auto& editor = *editors.emplace_back (processor.createEditorIfNeeded());
            editor.createComponentSnapshot (editor.getLocalBounds());
        }

        test::runPendingMessages();
        editors.clear();
        processors.clear();
        test::runPendingMessages();
    }

    class Churn : public ::testing::TestWithParam<int>
    {
        juce::ScopedJuceInitialiser_GUI gui;
    };

    TEST_P (Churn, HundredLivesLeaveNoMemoryBehind)
    {
        const auto instancesAtOnce = GetParam();

        // The first lives fill the caches (typefaces, the artwork) that every later instance shares.
        for (int i = 0; i < 10; ++i)
            liveOnce (instancesAtOnce);

        const auto before = test::liveHeapBytes();
        for (int i = 0; i < 100; ++i)
            liveOnce (instancesAtOnce);
        const auto grown = test::liveHeapBytes() - before;

        // A lost processor or editor holds far more than glibc's drift; LeakSanitizer also checks at exit.
        const auto allowed = test::heapCountIsExact() ? 64 * 1024 : 256 * 1024;
        EXPECT_LT (grown, allowed) << "the heap grew by " << grown << " bytes";
    }

    INSTANTIATE_TEST_SUITE_P (OneOrTwoInstances, Churn, ::testing::Values (1, 2));
}
