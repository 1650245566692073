#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace test
{
    // Header-only, so the console host (which has a JUCE compile of its own) can use it too.
    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }
}
