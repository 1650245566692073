#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Everything known about a parameter before a processor exists. The layout, the editor, the renderer,
// the tests and the tools read these rows; nothing else spells an ID, a range, a unit or a mode name.
struct ParameterFacts
{
    const char* id;
    const char* name;
    float start, end, interval, defaultValue;
    const char* unit;                       // shown by the editor's text boxes and the renderer's help, never by the host
    std::array<const char*, 5> choiceNames; // the mode parameters' texts by value; none for numbers
    const char* purpose;                    // what it does, in a sentence: the window's tooltip

    bool isChoice() const noexcept { return choiceNames[0] != nullptr; }
    juce::StringArray choices() const;
};

// Host order: input, drive, texture, color, oversample, mix, output.
inline constexpr std::array<ParameterFacts, 7> parameterTable { {
    { "input", "Input", -24.0f, 24.0f, 0.01f, 0.0f, " dB", {},
      "Gain into the saturator and into the dry path of Mix." },
    { "drive", "Drive", 0.0f, 24.0f, 0.01f, 0.0f, " dB", {},
      "Pushes the wet signal into the tape curve; the gain is taken off again after the curve." },
    { "texture", "Texture", 0.0f, 100.0f, 0.01f, 50.0f, " %", {},
      "0 %: symmetric, odd harmonics; towards 100 % the positive half-waves pass clean, adding even harmonics." },
    { "color", "Color", 0.0f, 3.0f, 1.0f, 0.0f, "", { "N", "R", "S", "O" },
      "The tone chain: N none; R gentle bells, a 35 Hz high-pass, a 10 kHz shelf -1 dB; S a 25 Hz low cut, "
      "an 8 kHz shelf -2 dB; O darker, a 30 Hz low cut, an 8 kHz shelf -4 dB." },
    { "oversample", "Oversample", 0.0f, 4.0f, 1.0f, 0.0f, "", { "OFF", "2x", "4x", "8x", "16x" },
      "Runs the wet chain at 2x to 16x the host's rate: less aliasing, more latency and processor time. "
      "It also moves the colour's corners up by its factor: at 4x R's 35 Hz high-pass sits at 140 Hz." },
    { "mix", "Mix", 0.0f, 100.0f, 0.01f, 100.0f, " %", {},
      "The wet share; the rest is the dry signal after Input." },
    { "output", "Output", -24.0f, 24.0f, 0.01f, 0.0f, " dB", {},
      "The final gain." },
} };

// The row of a known ID.
const ParameterFacts& parameterFacts (const juce::String& id);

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

// The ID globals in host order.
extern const std::array<const juce::String*, 7> parameterIDs;
