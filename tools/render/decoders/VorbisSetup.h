#pragma once

#include <cstdint>
#include <vector>

// A Vorbis setup header is a few kB of codebooks that libvorbis unpacks into tables before the
// first sample: a static copy while the stream is open, the decoding tables (with a sort on the
// stack, 12 bytes an entry) once it decodes. A crafted header of a few kB can ask for a codebook
// of millions of entries, or hundreds of them: gigabytes, or a stack overflow. This reads the
// codebooks as libvorbis does and gives the bytes they would take, the header's own included.
// What is not a codebook (or is cut short) ends the count: libvorbis refuses it there too.
std::int64_t vorbisTableBytes (const std::vector<unsigned char>& setupHeader);
