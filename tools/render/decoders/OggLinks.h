#pragma once

#include "decoders/InputBytes.h"

#include <string>

// libvorbisfile keeps every chained stream's headers unpacked while it decodes a file (about
// 80 kB a stream for libvorbis's codebooks at its default quality), so a file of many tiny chained streams costs
// memory far beyond its size. Counts the streams that begin with a packet starting with magic,
// reading the whole file once (a page at a time); the bytes are read from the start again after.
long countOggStreams (InputBytes& bytes, const std::string& magic);
