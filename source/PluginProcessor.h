#pragma once

#include "BypassDelay.h"
#include "CorvaneMasteringTapeSaturator.h"
#include "EditHistory.h"
#include "OversamplingSwitch.h"
#include "lanes/LaneOversampler.h"
#include "meters/LevelMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class HalvekAudioProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener,
                             private juce::Timer
{
public:
    HalvekAudioProcessor();
    ~HalvekAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // setStateInformation with its verdict: false when the block is not a state of this plug-in
    // that passes every check, in which case nothing changed.
    bool restoreState (const void* data, int sizeInBytes);

    // A preset's state block loaded from the window: restoreState as one step of the undo history.
    bool loadPresetState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void updateParameters();

    juce::AudioProcessorValueTreeState valueTreeState;
    CorvaneMastering<float> engine;

    // The window's A/B and undo; the host's own changes pass it by.
    EditHistory editHistory { valueTreeState };

    // The audio as it enters and as it leaves, bypassed or not, for the window's timer to read.
    LevelMeter inputMeter, outputMeter;

    // The preset the window loaded or saved last, kept here so that it outlives the window. Not
    // part of the saved state: a session reopens with none. Message thread only.
    struct PresetInUse
    {
        enum class Kind { none, factory, user };

        Kind kind = Kind::none;
        juce::String name;
        EditHistory::Settings settings {}; // as the preset left them; unused for none
    };

    PresetInUse presetInUse;

private:
    int currentChoice() const;
    juce::dsp::AudioBlock<float> playableChannels (juce::AudioBuffer<float>&);
    int rateFactorOf (int choice) const;
    void processSlice (juce::dsp::AudioBlock<float> block, int choice);
    static void measure (LevelMeter&, const juce::dsp::AudioBlock<float>&) noexcept;
    void reportLatency();
    void timerCallback() override;

    const std::array<int, 5> oversamplingFactors { 0, 1, 2, 3, 4 };
    std::array<std::unique_ptr<LaneOversampler>, 4> oversamplers;
    OversamplingSwitch oversamplingSwitch;
    juce::AudioBuffer<float> warmUpBuffer;

    // The latency each choice plays with, known from preparation on; atomic because the message
    // thread reads it while another thread may be preparing. Zero until prepared.
    std::array<std::atomic<int>, 5> latencyOfChoice {};

    // With the host's bypass on, the audio leaves as late as processed audio does: delayed by the
    // latency of the choice in use. Sized at preparation for the longest.
    BypassDelay bypassDelay;

    // What the last preparation allowed for; blocks outside it are sliced or passed through.
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvekAudioProcessor)
};
