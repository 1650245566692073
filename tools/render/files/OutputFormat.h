#pragma once

#include "files/SampleFormat.h"

#include <juce_core/juce_core.h>

#include <optional>

// What --bits accepts.
struct BitsChoice
{
    const char* text;
    SampleFormat format;
};

inline constexpr BitsChoice bitsChoices[] { { "16", { 16, false } }, { "24", { 24, false } }, { "32f", { 32, true } } };

// A file format the renderer writes, and the sample formats it may hold.
struct OutputFormat
{
    const char* name;               // for messages: "WAV file"
    const char* choice;             // as --format names it, and the extension a batch gives it: "wav"
    const char* extensions;         // space-separated, with the dots
    int container;                  // libsndfile's major format
    int int8, int16, int24, float32; // libsndfile's subtype for each sample format, 0 when not stored
    bool floatAs24Bits;             // takes a float or lossy input at 24 bits, unless --bits says otherwise
};

// The format that the file's extension names, or nullptr.
const OutputFormat* findOutputFormat (const juce::File& file);

// The format --format names ("wav", "flac" or "aiff"), or nullptr.
const OutputFormat* findOutputFormatNamed (const juce::String& choice);

// What --format takes: "wav, flac or aiff".
juce::String formatChoices();

// The FLAC format, which holds every input at most 24 bits deep.
const OutputFormat& flacOutputFormat();

// The format that OUT's extension names; throws UsageError for any other extension.
const OutputFormat& outputFormatFor (const juce::File& file);

// The libsndfile format code for these samples in this format, if it stores them.
std::optional<int> soundFileFormat (const OutputFormat& format, SampleFormat sampleFormat);

bool canStore (const OutputFormat& format, SampleFormat sampleFormat);

// The --bits choices this format takes: "16 or 24".
juce::String storableChoices (const OutputFormat& format);
