#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One factory preset: plain values of every parameter but Oversample, which a preset leaves as the
// user set it (oversampling costs processor time and latency, which the user chose for the session).
struct FactoryPreset
{
    const char* name;    // at most maxNameLength characters: letters, digits, spaces and '-'
    const char* purpose; // one line
    float input, drive, texture;
    const char* color;   // N, R, S or O
    float mix, output;

    static constexpr int maxNameLength = 24;
};

// The bank, in menu order: the one table every format's presets are made from.
const std::vector<FactoryPreset>& factoryPresets();

// The preset of that exact name, or nullptr.
const FactoryPreset* findFactoryPreset (const juce::String& name);

class HalvekAudioProcessor;

// Sets every parameter but Oversample to the preset's plain values, each inside a change gesture,
// so that a host recording automation records a preset the window loads.
void applyFactoryPreset (HalvekAudioProcessor&, const FactoryPreset&);

// "no factory preset 'X'; there are 'A', 'B', ...": what to tell someone who asked for X.
juce::String unknownPresetMessage (const juce::String& name);

// What makes a name unfit for a file name, a Turtle string or a menu (empty when it is fit),
// judged against the whole bank so that a repeated name is caught too.
juce::String presetNameProblem (const juce::String& name, const std::vector<FactoryPreset>& bank);

// A lower-case name with dashes for spaces, for URIs.
juce::String presetSlug (const juce::String& name);
