#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // JUCE's own hook for pumping the Linux message queue without modal loops.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace test
{
    // Delivers every message already posted to the message thread (async updates, attachments).
    inline void runPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    // Turns the message loop, timers included, until the condition holds or a second has passed.
    inline bool runMessagesUntil (const std::function<bool()>& condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 1000;

        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        {
            runPendingMessages();
            juce::Thread::sleep (1);
        }

        return condition();
    }
}
