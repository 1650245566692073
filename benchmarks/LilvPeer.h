#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

struct LilvWorldImpl;
struct LilvInstanceImpl;

// An installed LV2 plug-in hosted through lilv at its default settings: the benchmark's peer. Its
// audio inputs and outputs take the buffer's channels in order and it runs in place.
class LilvPeer
{
public:
    // Nothing, and the reason in error, when the plug-in is not installed or does not start.
    static std::unique_ptr<LilvPeer> load (const char* uri, double sampleRate, juce::String& error);

    ~LilvPeer();

    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    LilvPeer() = default;

    LilvWorldImpl* world = nullptr;
    LilvInstanceImpl* instance = nullptr;
    std::vector<float> controls;
    std::vector<uint32_t> audioInputs, audioOutputs;

    JUCE_DECLARE_NON_COPYABLE (LilvPeer)
};
