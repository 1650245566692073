#pragma once

#include "audition/AuditionOptions.h"
#include "files/SampleFormat.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What one pass over the input tells before anything renders.
struct InputSurvey
{
    double sampleRate = 0.0;
    int numChannels = 0;
    SampleFormat sampleFormat;
    juce::int64 length = 0;                     // frames decoded
    std::vector<juce::Point<double>> shortTerm; // seconds against LUFS, as ShortTermLoudness reads them
};

// Decodes the whole input once. Throws RenderFailure for one that cannot be read.
InputSurvey surveyInput (const juce::File& input);

// The frames of the input the page plays.
struct Excerpt
{
    juce::int64 start = 0, length = 0;
};

inline constexpr double shortestExcerptSeconds = 3.0, defaultExcerptSeconds = 30.0;
// Every version is held decoded in the browser: a page of 16 versions of 10 minutes takes 7 GB at 96 kHz.
inline constexpr double longestExcerptSeconds = 600.0;

// The excerpt asked for: by default the 30 s of the highest mean short-term loudness (the earliest
// of equals), or the whole input if it is shorter. Throws RenderFailure for one that reaches past
// the input's end, or is shorter than 3 s or longer than 10 minutes.
Excerpt chooseExcerpt (const ExcerptRequest& request, const InputSurvey& survey);
