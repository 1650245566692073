#pragma once

#include "files/SafeOutputFile.h"

#include <memory>
#include <vector>

// The most samples (frames times channels, every version with the original) a page holds: each is
// decoded as a float, after its FLAC as base64 text and as bytes. Headless Chromium 156 and
// Firefox ESR 153 load a page of 2 versions at 192 kHz, 2 channels, 24-bit noise of this size.
inline constexpr juce::int64 maxPageSamples = 200'000'000;

// Throws RenderFailure, in one line that gives the limit, for a page of more samples.
void checkPageSize (juce::int64 frames, int numChannels, size_t numVersions);

// The page's files in its folder: index.html with its script and style, the data file, and the
// audio of each version as a script (a page opened from file:// may load scripts, not fetch files).
// All are opened before anything renders, so that one that exists without --force stops the run
// at once, and all appear together on commit().
class PageFiles
{
public:
    // Throws RenderFailure if the folder is missing or cannot be written, a file exists and
    // replaceExisting is false, or a file would be written over one of those the run reads.
    PageFiles (const juce::File& folder, size_t numVersions, bool replaceExisting, const std::vector<juce::File>& filesRead);

    // The name of version's audio script, beside index.html.
    static juce::String audioScriptName (size_t version);

    // Writes the FLAC file's bytes, as base64, into the version's audio script. Throws RenderFailure.
    void writeAudio (size_t version, int flacDescriptor);

    // Writes the page and its data: window.auditionData in audition-data.js.
    void writePage (const juce::var& data);

    // Holds SIGINT and SIGTERM until the program ends and moves every file into place; with
    // replaceExisting, removes the audio scripts of an earlier page's further versions.
    void commit();

    juce::File indexFile() const { return folder.getChildFile ("index.html"); }

private:
    juce::File folder;
    size_t numVersions;
    bool replaceExisting;
    std::vector<std::unique_ptr<SafeOutputFile>> files; // index.html, audition.js, audition.css, audition-data.js, then the audio
};
