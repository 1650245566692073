#pragma once

#include "files/AudioInput.h"
#include "PluginProcessor.h"

// The input as a render's oversampler leaves it when nothing else acts: the plug-in with the
// render's Oversample and block size, mix 0 % and both gains 0 dB, whose output is then its dry
// path alone, up- and down-sampled. Aligned as a render aligns its output. At Oversample OFF it is
// the input, bit for bit.
class OversamplerRoundTrip
{
public:
    // Decodes inputFile a second time, alongside the render. Throws RenderFailure as AudioInput does.
    OversamplerRoundTrip (const juce::File& inputFile, float oversampleChoice, int blockSize);

    double getSampleRate() const { return input.getSampleRate(); }
    int getNumChannels() const { return input.getNumChannels(); }

    // The next numFrames frames, from the buffer's first sample; the buffer has as many channels
    // as the input and at least numFrames samples. Past the input's end, silence.
    void read (juce::AudioBuffer<float>& frames, int numFrames);

private:
    void processNextBlock();

    AudioInput input;
    HalvekAudioProcessor processor;
    juce::MidiBuffer noMidi;
    int blockSize;
    juce::AudioBuffer<float> block;
    int pendingStart = 0, pendingFrames = 0;
    juce::int64 leadingToDrop = 0, length = 0, produced = 0;
    bool inputEnded = false;
};
