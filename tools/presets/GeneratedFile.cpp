/*
 * Both writers end in the byte version, which first reads the file back and returns early if
 * nothing changed.
 */
#include "GeneratedFile.h"

#include <stdexcept>

void writeGeneratedFile (const juce::File& file, const juce::MemoryBlock& contents)
{
    juce::MemoryBlock existing;

    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == contents)
        return;

    juce::TemporaryFile temporary (file);

    // The target is replaced only after the temporary file has been written in full.
    if (! temporary.getFile().replaceWithData (contents.getData(), contents.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

void writeGeneratedFile (const juce::File& file, const juce::String& text)
{
    // The byte count leaves out the terminating null, so none ends up in the file.
    writeGeneratedFile (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::String readGeneratedText (const juce::File& file)
{
    // 1 MiB, or 1048576 bytes; a file of exactly that size is still read.
    constexpr juce::int64 largest = 1 << 20;

    if (! file.existsAsFile() || file.getSize() > largest)
        throw std::runtime_error (file.getFullPathName().toStdString() + " is missing or not a generated Turtle file");

    return file.loadFileAsString();
}
