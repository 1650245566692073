// Every test of a program that links this runs with JUCE's message manager in place, as inside any
// host. JUCE's timer thread never starts if the first timer is made before the manager exists, so
// processors built in earlier tests without one would silence the timers of every later test.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
    struct MessageThread : ::testing::Environment
    {
        void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { runtime.reset(); }

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
    };

    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new MessageThread);
}
