#pragma once

#include <juce_core/juce_core.h>

// Parameter IDs are the keys of the saved state and of the editor's bindings: never change them.
extern const juce::String inputID;
extern const juce::String driveID;
extern const juce::String textureID;
extern const juce::String colorID;
extern const juce::String oversampleID;
extern const juce::String mixID;
extern const juce::String outputID;

extern const juce::String inputName;
extern const juce::String driveName;
extern const juce::String textureName;
extern const juce::String colorName;
extern const juce::String oversampleName;
extern const juce::String mixName;
extern const juce::String outputName;

namespace ParameterText
{
    // Host-facing text of the numeric parameters: "0" below a hundredth, otherwise two decimals.
    juce::String fromNumber (float value);
    float toNumber (const juce::String& text);

    // Host-facing text of the mode parameters: the entry of the list, empty outside it.
    juce::String fromChoice (float value, const juce::StringArray& names);
    float toChoice (const juce::String& text, const juce::StringArray& names);
}

#include <array>

// Host order: input, drive, texture, color, oversample, mix, output.
extern const std::array<const juce::String*, 7> parameterIDs;
