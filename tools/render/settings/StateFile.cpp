#include "settings/StateFile.h"

#include "files/RegularFiles.h"
#include "presets/UserPresets.h"
#include "terminal/Failures.h"

juce::MemoryBlock readStateFile (const juce::File& file)
{
    // Far above the few hundred bytes the plug-in saves; only its own restore looks inside.
    constexpr size_t largestState = 1 << 20;
    const auto data = readRegularFile (file, "the state file ", largestState);

    // A state block starts "VC2!", a preset file "VST3": the preset it holds, as --preset loads one.
    if (data.getSize() < 4 || std::memcmp (data.getData(), "VST3", 4) != 0)
        return data;

    juce::MemoryBlock preset;

    if (const auto parsed = UserPresets::parse (data, preset); parsed.failed())
        throw RenderFailure (file.getFullPathName() + " is refused: " + parsed.getErrorMessage());

    return preset;
}

void restoreState (HalvekAudioProcessor& processor, const juce::MemoryBlock& state, const juce::File& source)
{
    if (! processor.restoreState (state.getData(), static_cast<int> (state.getSize())))
        throw RenderFailure (source.getFullPathName() + " is not a state saved by this plug-in");
}
