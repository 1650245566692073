#pragma once

#include <juce_core/juce_core.h>

// How a file stores its samples.
struct SampleFormat
{
    int bits = 16;
    bool isFloat = false;

    bool operator== (const SampleFormat& other) const { return bits == other.bits && isFloat == other.isFloat; }
    bool operator!= (const SampleFormat& other) const { return ! (*this == other); }
};

// "16-bit", "32-bit float".
juce::String describe (SampleFormat sampleFormat);
