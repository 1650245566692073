#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Palette
{
    const juce::Colour backgroundTop { 0xff000d16 };
    const juce::Colour backgroundBottom { 0xff011428 };
    const juce::Colour centreGlow { 0xff6a1048 };

    // The knobs' discs: the editor's knobs draw only a white dot over them.
    const juce::Colour largeDisc { 0xffab0a22 };
    const juce::Colour smallDisc { 0xff148b24 };

    const juce::Colour redGlow { 0xffe8142e };
    const juce::Colour redCore { 0xffff4254 };
    const juce::Colour greenGlow { 0xff18c43e };
    const juce::Colour greenCore { 0xff52ff7c };

    const juce::Colour text = juce::Colours::white;
}
