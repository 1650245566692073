#pragma once

#include "files/AudioInput.h"
#include "files/SampleFormat.h"
#include "loudness/LoudnessMeter.h"
#include "PluginProcessor.h"

#include <functional>

// What one render measured of its input and its output, and how it aligned them.
struct RenderMeasurements
{
    LoudnessFigures input, output; // output: as the file holds it, rounded and clipped to its format
    float renderedPeak = 0.0f; // the output's largest magnitude before that: over 1 an integer format clipped it
    int latencyRemoved = 0;
    juce::int64 length = 0; // frames decoded, and so written
    juce::String inputLeftOut; // what the input's decoder left out, as a clause; empty for nothing
};

// Receives the rendered audio, numSamples frames from startSample, in order.
using RenderedAudioSink = std::function<void (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)>;

// Sets the processor's buses to numChannels in and out and prepares it as a host would for an
// offline render. Throws RenderFailure for a layout the plug-in refuses.
void prepareProcessor (HalvekAudioProcessor& processor, int numChannels, double sampleRate, int blockSize);

// Whether renders may measure their loudness on a second thread while they render, where this
// process may run on more than one core: for a single render. Off by default, as a batch keeps
// every core busy with renders of its own and a second thread per render would only compete.
void allowMeasuringOnAnotherThread (bool allowed);

// Prepares the processor for the input's rate and channels and runs it over everything the input
// decodes, block by block, into the sink, measuring the loudness of both sides. The output is
// aligned with the input: the processor's latency is cut from the front and made up with silence
// fed in after the end, so the output has exactly the decoded length. progress receives the
// fraction done after every block, as far as the input's header can tell before the end. The sink
// and the output's meter get the samples as a file of the stored format holds them.
RenderMeasurements renderAligned (HalvekAudioProcessor& processor, AudioInput& input, SampleFormat stored, const RenderedAudioSink& sink,
                                  int blockSize, const std::function<void (double)>& progress);
