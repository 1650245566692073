#pragma once

#include "TestSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <spawn.h>

#include <string>
#include <utility>
#include <vector>

using Settings = std::vector<std::pair<juce::String, juce::String>>;

struct ProgramRun
{
    int exitCode = -1;
    bool timedOut = false; // and so was killed
    std::string rawOutput; // stdout and stderr together, as bytes
    juce::String output;   // the same as text
};

// Runs corvane-render with the arguments and waits for it, at most timeoutMs.
ProgramRun runRenderer (const juce::StringArray& arguments, int timeoutMs = 60000);

// The same with arguments passed byte for byte, which need not be UTF-8, started in workingFolder
// (empty: this process's own).
ProgramRun runRenderer (const std::vector<std::string>& arguments, int timeoutMs = 60000, const std::string& workingFolder = {});

// Starts the built renderer with these arguments and file actions (where its output goes, its
// folder); its process ID, or -1.
pid_t spawnRenderer (const std::vector<std::string>& arguments, const posix_spawn_file_actions_t& actions);

// Writes the buffer with libsndfile in the format the file's extension names: .wav, .aif(f),
// .flac, .caf, .w64 and .rf64 at 8 to 24 bits or 32 for float; .ogg (Vorbis), .opus and .mp3
// whatever the bits.
void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);

struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bits = 0;
    bool isFloat = false;
    juce::String formatName; // "WAV file", "AIFF file", "FLAC file" or "other"
};

// As libsndfile decodes it; no channels when it cannot.
AudioFile readAudioFile (const juce::File& file);

// The plug-in's processor on the whole signal in one block, the latency cut from the front and
// made up at the end: what an aligned render must give.
juce::AudioBuffer<float> processInProcess (const Settings& settings, const juce::AudioBuffer<float>& input, double sampleRate);

// The state block of a processor with these settings.
juce::MemoryBlock stateWith (const Settings& settings);

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

juce::StringArray argumentsFor (const Settings& settings);
