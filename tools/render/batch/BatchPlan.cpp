#include "batch/BatchPlan.h"

#include "terminal/Failures.h"
#include "files/RawNames.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace
{
    // The formats libsndfile reads, as the help lists them; a folder's other files are not audio.
    bool hasAudioExtension (const juce::File& file)
    {
        static const auto extensions = juce::StringArray::fromTokens (".wav .rf64 .w64 .aif .aiff .aifc .flac .ogg .oga .opus .mp3 .caf", false);
        return extensions.contains (file.getFileExtension(), true);
    }

    bool isFolder (const juce::File& file)
    {
        std::error_code error;
        return std::filesystem::is_directory (rawPath (file), error);
    }

    // Listed by name as bytes: JUCE's own listing loses names that are not UTF-8. Anything but a
    // folder counts, so a FIFO or a broken link is named with its fault rather than left out.
    void addAudioFilesOf (const juce::File& folder, std::vector<juce::File>& inputs)
    {
        std::vector<juce::File> files;
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator (rawPath (folder), error))
            if (std::error_code notFolder; ! entry.is_directory (notFolder))
                files.push_back (folder.getChildFile (textFromRawBytes (entry.path().filename().native())));

        if (error)
            throw RenderFailure ("cannot list the folder " + folder.getFullPathName() + ": " + juce::String (error.message()).toLowerCase());

        std::sort (files.begin(), files.end());

        for (const auto& file : files)
            if (! file.getFileName().startsWithChar ('.') && hasAudioExtension (file))
                inputs.push_back (file);
    }
}

std::vector<BatchItem> planBatch (const BatchOptions& batch)
{
    std::vector<juce::File> inputs;

    for (const auto& named : batch.inputs)
    {
        if (isFolder (named))
            addAudioFilesOf (named, inputs);
        else
            inputs.push_back (named);
    }

    if (inputs.empty())
        throw RenderFailure ("no audio files to render: the folders given hold none");

    std::vector<BatchItem> items;
    std::map<juce::String, juce::File> writers;

    for (const auto& input : inputs)
    {
        const auto output = batch.outputDirectory.getChildFile (input.getFileName());
        const auto [writer, isNew] = writers.emplace (output.getFullPathName(), input);

        if (! isNew)
            throw RenderFailure (writer->second.getFullPathName() + " and " + input.getFullPathName() + " would both be written to "
                                 + output.getFullPathName() + "; nothing was rendered");

        items.push_back ({ input, output, {}, 0 });
    }

    return items;
}
