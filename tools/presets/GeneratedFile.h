#pragma once

#include <juce_core/juce_core.h>

// Replaces the file whole, through a temporary file beside it, and only when the contents differ,
// so a rebuild leaves every generated file (and its time stamp) as it was. Throws std::runtime_error.
void writeGeneratedFile (const juce::File& file, const juce::MemoryBlock& contents);
void writeGeneratedFile (const juce::File& file, const juce::String& text);

// A generated file read back, refusing anything far larger than the generator writes or amends.
juce::String readGeneratedText (const juce::File& file);
