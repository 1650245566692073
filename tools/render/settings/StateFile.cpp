#include "settings/StateFile.h"

#include "files/RegularFiles.h"
#include "terminal/Failures.h"

juce::MemoryBlock readStateFile (const juce::File& file)
{
    // Far above the few hundred bytes the plug-in saves; only its own restore looks inside.
    constexpr size_t largestState = 1 << 20;
    return readRegularFile (file, "the state file ", largestState);
}

void restoreState (HalvekAudioProcessor& processor, const juce::MemoryBlock& state, const juce::File& source)
{
    if (! processor.restoreState (state.getData(), static_cast<int> (state.getSize())))
        throw RenderFailure (source.getFullPathName() + " is not a state saved by this plug-in");
}
