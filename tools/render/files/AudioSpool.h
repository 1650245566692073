#pragma once

#include "files/RegularFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

// An unnamed file in the folder, open for reading and writing: it is unlinked as soon as it is
// created, so nothing is left behind, whatever stops the program. Throws RenderFailure.
FileDescriptor createScratchFile (const juce::File& folder);

// Rendered audio parked on disk as raw 32-bit floats in a scratch file, so that a gain known only
// at the end can be applied to a render of any length in bounded memory, and to exactly the
// samples rendered.
class AudioSpool
{
public:
    // Throws RenderFailure if no file can be created in the folder.
    AudioSpool (const juce::File& folder, int numChannels);

    // Throws RenderFailure when the disk is full.
    void append (const juce::AudioBuffer<float>& audio, int startSample, int numSamples);

    // Hands everything appended back in order, in blocks from the buffer's first sample.
    // Throws RenderFailure if it cannot be read back whole.
    void replay (const std::function<void (juce::AudioBuffer<float>& audio, int numSamples)>& consume);

private:
    juce::File folder;
    FileDescriptor descriptor;
    int numChannels;
    juce::int64 framesAppended = 0;
    std::vector<float> interleaved;
};
