#pragma once

#include "CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens a WAV, AIFF or FLAC file with one or two channels; throws RenderFailure otherwise.
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file);

// The format that OUT's extension names; throws UsageError for any other extension.
juce::AudioFormat& outputFormatFor (const juce::File& file);

SampleFormat sampleFormatOf (const juce::AudioFormatReader& reader);
bool canStore (juce::AudioFormat& format, SampleFormat sampleFormat);
juce::String describe (SampleFormat sampleFormat);

std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, const juce::File& file,
                                                       double sampleRate, int numChannels, SampleFormat sampleFormat);

// Writes samples rounded to the nearest step of the writer's bit depth. JUCE's own float writing
// scales by 2^31 - 1 and then drops the low bits, which rounds toward minus infinity: a 16-bit
// file passed through unchanged would come back with its upper half a step lower.
bool writeRounded (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

// True when both names lead to the same file on disk (through links too).
bool isSameFile (const juce::File& a, const juce::File& b);

// A result written beside its target under a hidden temporary name and moved into place only by
// commit(), so a failed or interrupted run never leaves a partial file or harms an existing one.
class SafeOutputFile
{
public:
    // Throws RenderFailure if the target is a folder, its folder is missing, or it exists and
    // replaceExisting is false.
    SafeOutputFile (const juce::File& target, bool replaceExisting);

    const juce::File& getTemporaryFile() const { return temporary.getFile(); }
    void commit();

private:
    juce::File target;
    bool replaceExisting;
    juce::TemporaryFile temporary;
};
