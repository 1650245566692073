#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Where MPEG audio begins among a file's first bytes: at the first of three frame headers that
// agree (version, layer, rate), each where the frame before ends, or of fewer that are the whole
// file from `from`. What comes before it (zeros, text, a damaged tag, a WAV header) libmpg123 looks
// through too; a lone sync in other bytes is no audio.
struct MpegFrames
{
    size_t offset;
    int layer; // 1 to 3
};

// endsFile: whether the bytes run to the end of the file.
std::optional<MpegFrames> findMpegFrames (const std::vector<unsigned char>& bytes, size_t from, bool endsFile);
