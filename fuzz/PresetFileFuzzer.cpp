// Feeds arbitrary bytes to the .vstpreset reader as the bytes of a user preset file. A file it
// accepts must give a state block that, loaded into a processor, leaves every parameter unchanged
// or at a legal value, and Oversample untouched: no preset sets it. A refused file must say why.

#include "FuzzChecks.h"
#include "presets/UserPresets.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    void require (bool condition, const char* what)
    {
        FuzzChecks::require (condition, "preset file fuzzer", what);
    }

    using FuzzChecks::isLegal;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > UserPresets::largestFile)
        return -1;

    juce::MemoryBlock preset;
    const auto parsed = UserPresets::parse (juce::MemoryBlock (data, size), preset);

    if (parsed.failed())
    {
        require (parsed.getErrorMessage().isNotEmpty(), "a refused file gave no reason");
        return 0;
    }

    // Oversample at 2x, so that a preset setting it shows.
    HalvekAudioProcessor processor;
    setValues (processor, { 3.5f, 6.0f, 25.0f, 2.0f, 1.0f, 80.0f, -2.0f });
    const auto before = treeValues (processor);

    processor.restoreState (preset.getData(), static_cast<int> (preset.getSize()));
    const auto after = treeValues (processor);

    for (size_t i = 0; i < after.size(); ++i)
        require (after[i] == before[i] || isLegal (processor, i, after[i]), "a parameter left its range");

    require (after[4] == before[4], "a preset changed Oversample");
    require (engineValues (processor) == after, "the engine copies differ from the parameters");
    return 0;
}
