#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// One --vary: a parameter and the values it takes, as the renderer types them into it.
struct SweepAxis
{
    juce::String id;
    juce::StringArray values;
};

// Every combination of the axes' values; the first axis varies slowest.
struct SweepGrid
{
    std::vector<SweepAxis> axes;

    size_t size() const;

    // The ID and value of each axis at this point of the grid, in the axes' order.
    std::vector<std::pair<juce::String, juce::String>> settingsAt (size_t index) const;

    // The index of each axis's value at this point of the grid.
    std::vector<size_t> coordinatesOf (size_t index) const;

    static constexpr size_t largest = 256;
};

// Reads the --vary texts, ID=FROM:TO:STEP or ID=V1,V2,..., and tries every value on the plug-in.
// Throws UsageError naming the part at fault: the syntax, an unknown ID, a step that does not land
// on TO, a value out of range or off the parameter's steps, a repeated ID or value, a grid of more
// than SweepGrid::largest settings.
SweepGrid parseSweepGrid (const juce::StringArray& varied);
