#pragma once

#include "decoders/InputBytes.h"

#include <string>

// An Ogg Vorbis or Opus comment header holds the tags, pictures among them: megabytes that
// libvorbisfile and libopusfile each assemble and then copy, though no sample depends on them.
// Where the first stream's comment header spans more than one page, this replaces it in the bytes
// the decoder reads with an empty one (and its pages with empty pages, so that the page numbers
// run on), so that a comment costs no memory. magic is how the header begins ("\x03vorbis",
// "OpusTags"); emptyComment is a valid header without a vendor or a comment.
void skipLongComment (InputBytes& bytes, const std::string& magic, const std::string& emptyComment);
