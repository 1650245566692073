#pragma once

#include "audition/Excerpt.h"
#include "files/AudioSpool.h"
#include "loudness/LoudnessMeter.h"
#include "settings/PluginSettings.h"

#include <functional>
#include <optional>

// The excerpt of one version, cut from the original or from a render of the whole input, parked
// on disk until the match gain is known.
struct CutExcerpt
{
    std::unique_ptr<AudioSpool> audio;
    LoudnessFigures excerpt;             // of the excerpt as cut, before any gain
    std::optional<LoudnessFigures> render; // of the whole render, or of the whole input for the original
};

// The input's own excerpt, and the figures of the whole input. Throws RenderFailure.
CutExcerpt cutOriginal (const juce::File& input, const Excerpt& excerpt, const juce::File& scratchFolder);

// Renders the whole input with the settings, as a single render does, and keeps the excerpt.
// progress as for renderAligned. Throws RenderFailure.
CutExcerpt cutRender (const juce::File& input, const PluginSettings& settings, int blockSize, const Excerpt& excerpt,
                      const juce::File& scratchFolder, const std::function<void (double)>& progress);

// The samples over full scale after the gain, which the page's integers clip.
struct ClippedSamples
{
    juce::int64 samples = 0, total = 0;
    float peak = 0.0f; // the largest magnitude before clipping
};

// The excerpt as the page plays it: scaled in float, then stored losslessly.
struct PlayedExcerpt
{
    float gain = 1.0f;
    ClippedSamples clipped;
    LoudnessFigures figures;                   // after the gain
    std::vector<juce::Point<double>> spectrum; // the long-term average, after the gain
    FileDescriptor flac;                       // a scratch file
};

// The depth of the page's FLAC files: the input's, or 24 bits for float and deeper inputs.
SampleFormat pageSampleFormat (SampleFormat input);

// Scales the excerpt by gainDecibels (as --match-loudness scales a render), measures it and encodes
// it as FLAC in a scratch file. Throws RenderFailure.
PlayedExcerpt playExcerpt (CutExcerpt& cut, double gainDecibels, const InputSurvey& survey, const juce::File& scratchFolder);
