#include "PluginProcessor.h"

#include "Parameters.h"
#include "window/PluginEditor.h"
#include "StateRestore.h"

#include <cmath>

namespace
{
    // How often the message thread looks for a new oversampling choice: well inside a tenth of a second.
    constexpr int latencyCheckMilliseconds = 20;

    // JUCE's float parameter of a row, optionally discrete: the two answers from which a VST3 host
    // learns the steps. JUCE's own says continuous, and counts no steps even with an interval.
    class FloatParameter final : public juce::AudioParameterFloat
    {
    public:
        FloatParameter (const ParameterFacts& facts, bool isDiscreteParameter, const juce::AudioParameterFloatAttributes& attributes)
            : juce::AudioParameterFloat (juce::ParameterID { facts.id, 1 }, facts.name,
                                         juce::NormalisableRange<float> (facts.start, facts.end, facts.interval, 1.0f),
                                         facts.defaultValue, attributes),
              discrete (isDiscreteParameter)
        {
        }

        bool isDiscrete() const override { return discrete; }

        int getNumSteps() const override
        {
            return discrete ? juce::RangedAudioParameter::getNumSteps() : juce::AudioProcessorParameter::getNumSteps();
        }

    private:
        const bool discrete;
    };
}

HalvekAudioProcessor::HalvekAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (const auto* id : parameterIDs)
        valueTreeState.addParameterListener (*id, this);

    // A choice can change on the audio thread (automation), which may not talk to the host, so the
    // message thread reports the latency of the choice in use. Without a message loop there is no host.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (latencyCheckMilliseconds);
}

HalvekAudioProcessor::~HalvekAudioProcessor()
{
    // The Timer base outlives the members, so without this a callback could read them after their
    // destruction.
    stopTimer();

    // The engine is declared after valueTreeState and so is destroyed first; a late
    // parameterChanged would write into it.
    for (const auto* id : parameterIDs)
        valueTreeState.removeParameterListener (*id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout HalvekAudioProcessor::createParameterLayout()
{
    // The mode lists live in the engine; the text functions run only after construction.
    const auto textFunctions = [this] (const ParameterFacts& facts)
    {
        const auto attributes = juce::AudioParameterFloatAttributes();

        if (! facts.isChoice())
            return attributes.withStringFromValueFunction ([] (float value, int) { return ParameterText::fromNumber (value); })
                             .withValueFromStringFunction ([] (const juce::String& text) { return ParameterText::toNumber (text); });

        const auto& names = colorID == facts.id ? engine.colorNames : engine.oversampleNames;
        return attributes.withStringFromValueFunction ([&names] (float value, int) { return ParameterText::fromChoice (value, names); })
                         .withValueFromStringFunction ([&names] (const juce::String& text) { return ParameterText::toChoice (text, names); });
    };

    // VST3 hosts draw a stepped control only for a discrete parameter. JUCE's LV2 Turtle would add
    // scale points of its own (at normalised values) for one, beside the bundle's right ones.
    const auto discrete = [this] (const ParameterFacts& facts) { return facts.isChoice() && wrapperType != wrapperType_LV2; };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& facts : parameterTable)
        parameters.push_back (std::make_unique<FloatParameter> (facts, discrete (facts), textFunctions (facts)));

    return { parameters.begin(), parameters.end() };
}

void HalvekAudioProcessor::updateParameters()
{
    const std::array<std::atomic<float>*, 7> copies { &engine.input, &engine.drive, &engine.texture, &engine.color,
                                                      &engine.oversample, &engine.mix, &engine.output };

    // A host that sets a parameter to NaN (JUCE's ranges clamp everything else) is not heard.
    for (size_t i = 0; i < parameterIDs.size(); ++i)
        if (const auto value = valueTreeState.getRawParameterValue (*parameterIDs[i])->load(); std::isfinite (value))
            copies[i]->store (value, std::memory_order_relaxed);
}

// The tree state stores the new raw value before it calls listeners, so rereading every parameter
// picks up the change and both arguments can be ignored.
void HalvekAudioProcessor::parameterChanged (const juce::String&, float)
{
    updateParameters();
}

const juce::String HalvekAudioProcessor::getName() const
{
    return "Corvane Mastering Tape Saturator";
}

void HalvekAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto numChannels = getTotalNumOutputChannels();
    const auto maxBlock = juce::jmax (1, samplesPerBlock);
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maxBlock), static_cast<juce::uint32> (numChannels) };

    for (size_t i = 0; i < oversamplers.size(); ++i)
    {
        auto oversampler = std::make_unique<LaneOversampler> (static_cast<size_t> (numChannels), i + 1);
        oversampler->initProcessing (static_cast<size_t> (maxBlock));
        oversamplers[i] = std::move (oversampler);
    }

    auto largestLatency = 0;

    for (size_t choice = 0; choice < latencyOfChoice.size(); ++choice)
    {
        const auto k = oversamplingFactors[choice];
        latencyOfChoice[choice] = k > 0 ? static_cast<int> (oversamplers[(size_t) k - 1]->getLatencyInSamples()) : 0;
        largestLatency = juce::jmax (largestLatency, latencyOfChoice[choice].load());
    }

    // Sized for the longest latency here, so that no choice makes it grow on the audio thread.
    bypassDelay.prepare (numChannels, largestLatency);

    constexpr int largestFactor = 16;
    engine.prepare (spec, largestFactor * maxBlock);
    updateParameters();
    oversamplingSwitch.prepare (sampleRate);
    warmUpBuffer.setSize (numChannels, maxBlock);
    inputMeter.prepare (sampleRate);
    outputMeter.prepare (sampleRate);

    preparedBlockSize = maxBlock;
    preparedChannels = numChannels;

    reportLatency();
}

int HalvekAudioProcessor::currentChoice() const
{
    const auto value = valueTreeState.getRawParameterValue (oversampleID)->load();
    return std::isfinite (value) ? juce::jlimit (0, 4, static_cast<int> (value)) : 0;
}

// "OFF" reports no latency, so a host never compensates for an oversampler that is no longer used.
void HalvekAudioProcessor::reportLatency()
{
    setLatencySamples (latencyOfChoice[(size_t) currentChoice()]);
}

void HalvekAudioProcessor::timerCallback()
{
    // JUCE notifies the host only when the number differs from the last, so repeating an unchanged
    // latency is cheap.
    reportLatency();
}

void HalvekAudioProcessor::releaseResources()
{
}

// The buffer's first outputs, those without an input cleared. Empty when there is nothing safe to
// run, before preparation or with more channels than prepared: the audio then passes as it came.
juce::dsp::AudioBlock<float> HalvekAudioProcessor::playableChannels (juce::AudioBuffer<float>& buffer)
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    for (auto channel = ins; channel < juce::jmin (outs, buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numSamples <= 0 || preparedBlockSize == 0 || outs > preparedChannels || outs > buffer.getNumChannels())
        return {};

    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, static_cast<size_t> (outs));
}

void HalvekAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto block = playableChannels (buffer);

    if (block.getNumSamples() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    measure (inputMeter, block);
    bypassDelay.remember (block);

    oversamplingSwitch.run (
        block, preparedBlockSize, currentChoice(), [this] (juce::dsp::AudioBlock<float> slice, int choice) { processSlice (slice, choice); },
        [this] (juce::dsp::AudioBlock<float> slice, int choice)
        {
            if (const auto k = oversamplingFactors[static_cast<size_t> (choice)]; k > 0)
            {
                auto& oversampler = *oversamplers[static_cast<size_t> (k - 1)];
                oversampler.processSamplesUp (slice);
                auto scratch = juce::dsp::AudioBlock<float> (warmUpBuffer).getSubsetChannelBlock (0, slice.getNumChannels())
                                                                          .getSubBlock (0, slice.getNumSamples());
                oversampler.processSamplesDown (scratch);
            }
        },
        [this] (int choice) { engine.setRateFactor (rateFactorOf (choice)); });

    measure (outputMeter, block);
}

void HalvekAudioProcessor::measure (LevelMeter& meter, const juce::dsp::AudioBlock<float>& block) noexcept
{
    std::array<const float*, 2> channels {};
    const auto numChannels = juce::jmin (channels.size(), block.getNumChannels());

    for (size_t channel = 0; channel < numChannels; ++channel)
        channels[channel] = block.getChannelPointer (channel);

    meter.process (channels.data(), static_cast<int> (numChannels), static_cast<int> (block.getNumSamples()));
}

int HalvekAudioProcessor::rateFactorOf (int choice) const
{
    return 1 << oversamplingFactors[static_cast<size_t> (choice)];
}

// Hosts call this instead of processBlock while their bypass is on.
void HalvekAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto block = playableChannels (buffer);

    if (block.getNumSamples() == 0)
        return;

    measure (inputMeter, block);
    bypassDelay.delay (block, latencyOfChoice[(size_t) currentChoice()]);
    measure (outputMeter, block);
}

void HalvekAudioProcessor::processSlice (juce::dsp::AudioBlock<float> block, int choice)
{
    // Choice 0 gives -1, which fails the range test and runs the engine at the host's rate; choice
    // 4 gives 3, the last oversampler.
    const auto k = oversamplingFactors[static_cast<size_t> (choice)] - 1;

    if (juce::isPositiveAndBelow (k, static_cast<int> (oversamplers.size())))
    {
        auto& oversampler = *oversamplers[static_cast<size_t> (k)];
        auto upsampled = oversampler.processSamplesUp (block);
        // The engine must work in place on this block, since processSamplesDown is handed only the
        // destination.
        engine.process (juce::dsp::ProcessContextReplacing<float> (upsampled));
        oversampler.processSamplesDown (block);
    }
    else
    {
        engine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

double HalvekAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool HalvekAudioProcessor::acceptsMidi() const { return false; }
bool HalvekAudioProcessor::producesMidi() const { return false; }
bool HalvekAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* HalvekAudioProcessor::createEditor()
{
    return new HalvekAudioProcessorEditor (*this);
}

bool HalvekAudioProcessor::hasEditor() const { return true; }

int HalvekAudioProcessor::getNumPrograms() { return 1; }
int HalvekAudioProcessor::getCurrentProgram() { return 0; }
void HalvekAudioProcessor::setCurrentProgram (int) {}

// Hosts and the VST3 validator reject an empty program name; AU hosts show this one.
const juce::String HalvekAudioProcessor::getProgramName (int) { return "Untitled"; }

void HalvekAudioProcessor::changeProgramName (int, const juce::String&) {}

void HalvekAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState first flushes current parameter values into the tree, then returns a separate copy
    // to serialise.
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void HalvekAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool HalvekAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (StateRestore::isUnsafeToParse (data, sizeInBytes))
        return false;

    // Blocks of eight bytes or fewer pass the check above but yield no XML, so they are refused
    // here.
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return false;

    const auto restored = StateRestore::treeToRestore (*xml, valueTreeState);

    if (! restored.isValid())
        return false;

    // The live tree is untouched until here; parameters whose values change then call
    // parameterChanged, which updates the engine.
    valueTreeState.replaceState (restored);
    return true;
}

bool HalvekAudioProcessor::loadPresetState (const void* data, int sizeInBytes)
{
    return editHistory.recordAsOneStep ([&] { return restoreState (data, sizeInBytes); });
}

bool HalvekAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // A disabled input is refused too, as its empty set matches neither mono nor stereo.
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvekAudioProcessor();
}
