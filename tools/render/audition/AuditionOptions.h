#pragma once

#include "options/RenderOptions.h"

#include <vector>

// Where in the input the page's excerpt lies.
struct ExcerptRequest
{
    enum class Kind { loudest, wholeFile, span };

    Kind kind = Kind::loudest;
    double startSeconds = 0.0, lengthSeconds = 0.0; // of a span
};

// corvane-render audition IN --out DIR: the input through several settings, on one page.
struct AuditionOptions
{
    RenderOptions render; // --set for every version, --block; matchLoudness unless --no-match
    juce::File input, outputDirectory;
    juce::StringArray presets;      // --preset, in command-line order
    std::vector<juce::File> states; // --state, in command-line order
    juce::StringArray varied;       // --vary, checked against the processor later
    ExcerptRequest excerpt;
    int jobs = 0;       // versions rendered at once; 0: one per core
    bool force = false; // replace the page's files
};
