#pragma once

// Where the window's parts sit at 100 %, in the window's own units; every other size is a scale of
// this. The face keeps the size and place its artwork was drawn for, under a bar of controls and
// beside the meters.
namespace WindowLayout
{
    inline constexpr int barHeight = 40;
    inline constexpr int faceWidth = 800, faceHeight = 400;
    inline constexpr int meterWidth = 64;

    inline constexpr int width = faceWidth + meterWidth;
    inline constexpr int height = barHeight + faceHeight;

    // The bar, left to right.
    inline constexpr int presetBarWidth = 430;
    inline constexpr int noteWidth = 110;
    inline constexpr int compareBarWidth = 240;
    inline constexpr int sizeMenuWidth = width - presetBarWidth - noteWidth - compareBarWidth;

    inline constexpr float smallestScale = 0.75f, largestScale = 2.0f;
}
