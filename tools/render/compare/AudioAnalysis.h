#pragma once

#include "files/AudioInput.h"
#include "loudness/LoudnessMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// What compare draws of one file, gathered in one pass over it in bounded memory.
struct AudioAnalysis
{
    juce::File file;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 length = 0;
    LoudnessFigures figures;
    std::vector<juce::Point<double>> spectrum;  // Hz against dB: the long-term average, 1/6-octave smoothed
    std::vector<juce::Point<double>> shortTerm; // seconds against LUFS

    double duration() const { return static_cast<double> (length) / sampleRate; }
};

// Reads the opened file through to its end and measures it. Throws RenderFailure.
AudioAnalysis analyseAudio (AudioInput& input, const juce::File& file);
