#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>

// A figure written by the renderer decodes, is of a figure's size and holds more than its
// background: no pixel-by-pixel comparison, which any font or layout change would break.
inline void expectDrawnFigure (const juce::File& png)
{
    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << png.getFullPathName();
    EXPECT_GT (image.getWidth(), 1000);

    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 20u) << "a blank or nearly blank picture";
}
