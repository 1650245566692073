#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the bar above the face: its navy, white and grey text, and the face's crimson
// and green for what is lit and what has the keyboard focus.
namespace BarStyle
{
    inline const juce::Colour background { 0xff000d16 };  // the face's own top colour
    inline const juce::Colour key { 0xff0b1c2d };
    inline const juce::Colour keyUnderMouse { 0xff132c45 };
    inline const juce::Colour keyDown { 0xff1c3a58 };
    inline const juce::Colour outline { 0xff2c4258 };
    inline const juce::Colour ink { juce::Colours::white };
    inline const juce::Colour dimInk { 0xff8593a1 };
    inline const juce::Colour lit { 0xffab0a22 };   // the large discs' crimson
    inline const juce::Colour focus { 0xff148b24 }; // the small discs' green

    inline constexpr float cornerSize = 4.0f;
    inline constexpr float textHeight = 13.0f;
}
