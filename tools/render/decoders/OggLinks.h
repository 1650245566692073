#pragma once

#include "decoders/InputBytes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A chained Ogg file is streams one after another, each beginning with a group of pages that
// begin streams (one per multiplexed stream, a Skeleton among them). What one link holds, as
// its first packets say.
struct OggLink
{
    long number = 0;       // from 1
    std::string otherCodec; // empty where a stream of the codec begins the link, else what does
    // The codec stream's third header packet (Vorbis's setup), up to the most asked for; its size
    // in full.
    std::vector<unsigned char> thirdPacket;
    std::int64_t thirdPacketSize = 0;
};

// Reads the whole file once, a page at a time (bytes that are no page are passed over, as the
// decoders pass over them), and calls onLink for each link once its codec stream's first three
// packets are read or it has none; the bytes are read from the start again after. magic is how
// the codec's first packet begins ("\x01vorbis"). onLink may throw to stop.
void forEachOggLink (InputBytes& bytes, const std::string& magic, size_t mostPacketBytes,
                     const std::function<void (const OggLink&)>& onLink);

// Why a link of another codec cannot be decoded with the file's ("a chained stream is not Opus
// (stream 2 is Vorbis)").
std::string otherCodecInChain (const OggLink& link, const std::string& codec);
