#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// --target-loudness: a render brought to an integrated loudness by the plug-in's own Output
// parameter, so that the settings alone reproduce the file, in a DAW or with --state.
struct LoudnessTarget
{
    double targetLufs = 0.0;
    double outputDecibels = 0.0; // Output as set for the render that landed
    double reachedLufs = 0.0;    // that render's integrated loudness
    juce::StringArray warnings;  // one line each, ready to print

    static constexpr double tolerance = 0.05;        // LU either way
    static constexpr double lowestLufs = -60.0, highestLufs = 0.0;
    static constexpr double lowestOutput = -24.0, highestOutput = 24.0, outputStep = 0.01;
};

// What aiming reads of one render: the integrated loudness of the file written (NaN when it
// cannot be measured), and the output's sample peak before it was stored, which an integer
// format clips over full scale.
struct AimedRender
{
    double integratedLufs;
    double peakDbfs;
    bool clipped;
};

using RenderWithOutput = std::function<AimedRender (double outputDecibels)>;

// Renders with Output at startingOutput, then moves Output by what the loudness still misses, in
// Output's steps, until the render lands within the tolerance; the last render is the one kept.
// The truePeak callback gives that render's true peak for the ceiling's warning. Throws
// RenderFailure when the render cannot be measured, when Output's range cannot reach the target,
// saying by how far, or when the render kept is clipped by its sampleFormat ("24-bit"): a file
// the settings alone do not make, so it is not written, and the message gives the loudest target
// that the format holds.
LoudnessTarget aimAtLoudness (double targetLufs, double startingOutput, double ceilingDbtp, const juce::String& sampleFormat,
                              const RenderWithOutput& render, const std::function<double()>& truePeak);
