#pragma once

#include <juce_core/juce_core.h>

// The containers this program reads, told from a file's own first bytes before libsndfile sees
// it: libsndfile is handed only these, whose parsers the tests and the fuzzer cover. Its others
// are not, and one of them (IFF 8SVX in libsndfile 1.2.0) loops forever on a chunk claiming a
// size near 4 GB.
enum class InputContainer
{
    wav, rf64, w64, aiff, flac, caf, oggVorbis, oggOpus, mpeg
};

// As --help and docs/renderer.md list them.
extern const char* const readableContainers;

// Whether libsndfile's major format (SF_FORMAT_WAV, ...) for an opened file is this container.
bool isMajorFormatOf (InputContainer container, int majorFormat);

// Reads the first bytes of the open file without moving its offset. Throws RenderFailure naming
// the file, and the container where it is one this program does not read.
InputContainer identifyContainer (int descriptor, const juce::File& file);

// identifyContainer, then for Ogg checkOggPages: everything checked before libsndfile opens a file.
InputContainer checkBeforeDecoding (int descriptor, const juce::File& file);
