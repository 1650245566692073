#include "Parameters.h"

#include <cmath>

const juce::String inputID { "input" };
const juce::String driveID { "drive" };
const juce::String textureID { "texture" };
const juce::String colorID { "color" };
const juce::String oversampleID { "oversample" };
const juce::String mixID { "mix" };
const juce::String outputID { "output" };

const juce::String inputName { "Input" };
const juce::String driveName { "Drive" };
const juce::String textureName { "Texture" };
const juce::String colorName { "Color" };
const juce::String oversampleName { "Oversample" };
const juce::String mixName { "Mix" };
const juce::String outputName { "Output" };

const std::array<const juce::String*, 7> parameterIDs { &inputID, &driveID, &textureID, &colorID,
                                                        &oversampleID, &mixID, &outputID };

namespace ParameterText
{
    juce::String fromNumber (float value)
    {
        if (static_cast<int> (value * 100.0f) == 0)
            return "0";

        return juce::String (static_cast<double> (value), 2);
    }

    float toNumber (const juce::String& text)
    {
        if (text == "0")
            return 0.0f;

        auto characters = text.getCharPointer();
        const auto value = static_cast<float> (juce::CharacterFunctions::readDoubleValue (characters));

        // The reader accepts "nan"; a NaN would pass the range's clamp and reach the audio.
        return std::isnan (value) ? 0.0f : value;
    }

    juce::String fromChoice (float value, const juce::StringArray& names)
    {
        const auto index = static_cast<int> (value);
        return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    }

    float toChoice (const juce::String& text, const juce::StringArray& names)
    {
        return static_cast<float> (names.indexOf (text, false));
    }
}
