#pragma once

#include <juce_graphics/juce_graphics.h>

struct FaceFonts
{
    juce::Font condensedBold, condensed, serif;
};

// The whole face at twice the editor's size.
juce::Image drawFace (const FaceFonts& fonts);

// The application's icon: the face's reels and tape on its background, size pixels square.
juce::Image drawIcon (int size);
