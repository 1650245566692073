#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// The containers this program reads, told from a file's own first bytes (after any ID3v2 tags;
// Ogg and MPEG audio also after up to 1 MiB of other bytes, as players look through them) before
// a decoder sees it. libsndfile is handed only the PCM containers and FLAC, whose parsers
// the tests and the fuzzer cover. Its others are not, and one of them (IFF 8SVX in libsndfile
// 1.2.0) loops forever on a chunk claiming a size near 4 GB. Vorbis, Opus and MPEG audio go to
// the reference decoders of their codecs.
enum class InputContainer
{
    wav, rf64, w64, aiff, flac, caf, oggVorbis, oggOpus, mpeg
};

// As --help and docs/renderer.md list them.
extern const char* const readableContainers;

// Whether libsndfile's major format (SF_FORMAT_WAV, ...) for an opened file is this container.
bool isMajorFormatOf (InputContainer container, int majorFormat);

struct IdentifiedInput
{
    InputContainer container;
    off_t audioStart; // where the container begins, after the tags and bytes in front of it
};

// Reads the first bytes of the open file without moving its offset, skipping any number of ID3v2
// tags. Throws RenderFailure naming the file, and the container where it is one this program
// does not read.
IdentifiedInput identifyContainer (int descriptor, const juce::File& file);
