#pragma once

#include <juce_core/juce_core.h>

// libsndfile's Vorbis and Opus decoders take an Ogg stream's pages as they come: a page repeated,
// lost or going back in time can leave them answering with samples they never decoded, whatever
// memory held. Such streams are refused before libsndfile opens them.
//
// Reads the whole open file with pread (its offset does not move) and throws RenderFailure, naming
// the file and the first fault, unless it is one logical stream whose pages are numbered without a
// gap or repeat and whose granule positions never decrease. A last page cut short is no fault: what
// comes before it decodes.
void checkOggPages (int descriptor, const juce::File& file);
