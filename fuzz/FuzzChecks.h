#pragma once

// What the fuzzers that load a processor check after each input.

#include "StateTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace FuzzChecks
{
    // Aborts with the message, so that libFuzzer keeps the input.
    inline void require (bool condition, const char* fuzzer, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "%s: %s\n", fuzzer, what);
            std::abort();
        }
    }

    inline bool isLegal (const HalvekAudioProcessor& processor, size_t index, float value)
    {
        const auto range = processor.valueTreeState.getParameterRange (*parameterIDs[index]);
        return std::isfinite (value) && range.start <= value && value <= range.end && range.snapToLegalValue (value) == value;
    }
}
