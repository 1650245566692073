#pragma once

#include "files/RegularFiles.h"
#include "files/SignalCleanup.h"

#include <juce_core/juce_core.h>

#include <optional>

// A result written beside its target under a hidden temporary name and moved into place only by
// commit(), so a failed or interrupted run never leaves a partial file or harms an existing one.
// Only a regular file is ever replaced; a link is followed to its target, which must be one.
class SafeOutputFile
{
public:
    // Throws RenderFailure if the target (or what a link at it leads to) is not a regular file,
    // its folder is missing, or it exists and replaceExisting is false.
    SafeOutputFile (const juce::File& target, bool replaceExisting);
    ~SafeOutputFile();

    // The temporary file, open for writing.
    int getDescriptor() const { return descriptor.get(); }

    // Writes all of the bytes to the temporary file; throws RenderFailure if it cannot.
    void write (const void* data, size_t size);
    void write (const juce::MemoryBlock& block) { write (block.getData(), block.getSize()); }

    // Flushes the temporary file to disk and renames it over the target.
    void commit();

private:
    juce::File target;
    bool replaceExisting;
    std::string temporaryPath;
    FileDescriptor descriptor;
    std::optional<SignalCleanup::Registration> registration;
    bool committed = false;
};
