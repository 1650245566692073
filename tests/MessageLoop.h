#pragma once

#include <juce_events/juce_events.h>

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
}
