#pragma once

#include <juce_graphics/juce_graphics.h>

namespace PngFile
{
    // Encodes an RGB image as a PNG of colour type 2 that also records its pixel density,
    // which JUCE's encoder leaves out. Returns empty bytes if the image cannot be encoded so.
    juce::MemoryBlock encode (const juce::Image& image, juce::uint32 pixelsPerMetre);
}
