#include "BatchPlan.h"

#include "Failures.h"

#include <map>

namespace
{
    // The formats libsndfile reads, as the help lists them; a folder's other files are not audio.
    bool hasAudioExtension (const juce::File& file)
    {
        static const auto extensions = juce::StringArray::fromTokens (".wav .rf64 .w64 .aif .aiff .aifc .flac .ogg .oga .opus .mp3 .caf", false);
        return extensions.contains (file.getFileExtension(), true);
    }

    void addAudioFilesOf (const juce::File& folder, std::vector<juce::File>& inputs)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false);
        files.sort();

        for (const auto& file : files)
            if (! file.getFileName().startsWithChar ('.') && hasAudioExtension (file))
                inputs.push_back (file);
    }
}

std::vector<BatchItem> planBatch (const BatchOptions& batch)
{
    if (! batch.outputDirectory.isDirectory())
        throw RenderFailure ("the output folder " + batch.outputDirectory.getFullPathName() + " does not exist");

    std::vector<juce::File> inputs;

    for (const auto& named : batch.inputs)
    {
        if (named.isDirectory())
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
