#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

// Linux file names are bytes, and need not be UTF-8; juce::String and juce::File hold text.
// A byte that is not part of valid UTF-8 travels as the character U+DC00 + byte (what Python
// calls surrogateescape), so that a name read from the command line or a folder comes back to
// the same bytes when the file is opened or the name printed. JSON reports write such a
// character as "\udcff".

// The length of the well-formed UTF-8 sequence at bytes[at] (no overlong forms, surrogates or
// code points past U+10FFFF), 0 if there is none.
size_t utf8SequenceLength (std::string_view bytes, size_t at);

// The text of bytes from the system: argv, a folder listing, a path it returns.
juce::String textFromRawBytes (const std::string& bytes);

// The bytes that text stands for; the inverse of textFromRawBytes.
std::string rawBytesOf (const juce::String& text);

inline std::string rawPath (const juce::File& file) { return rawBytesOf (file.getFullPathName()); }

// The file at a path made of raw bytes, relative ones taken from the current folder.
juce::File fileFromRawPath (const std::string& path);
