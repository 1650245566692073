/*
 * Turns the inputs named on the command line into a list of jobs with settled output paths.
 * Folders are first expanded into files, then each output is checked against the inputs and
 * against the outputs already planned. Files are compared by fileIdentity rather than by name, and
 * the first clash stops the whole batch.
 */
#include "batch/BatchPlan.h"

#include "terminal/Failures.h"
#include "files/OutputFormat.h"
#include "files/RawNames.h"
#include "files/RegularFiles.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace
{
    bool isLossy (const juce::File& file)
    {
        static const auto extensions = juce::StringArray::fromTokens (".ogg .oga .opus .mp3 .mp2", false);
        return extensions.contains (file.getFileExtension(), true);
    }

    // The formats read, as the help lists them; a folder's other files are not audio.
    bool hasAudioExtension (const juce::File& file)
    {
        static const auto unwritten = juce::StringArray::fromTokens (".rf64 .w64 .caf", false);
        return findOutputFormat (file) != nullptr || isLossy (file) || unwritten.contains (file.getFileExtension(), true);
    }

    // Where the input's render goes. A name that is no format written is kept, and its render fails.
    juce::File outputFor (const juce::File& input, const BatchOptions& batch)
    {
        // --format wins over the input's own format. Without it, song.mp3 goes to song.flac, while
        // take.wav has no format chosen here and keeps its full name.
        const auto* format = batch.format != nullptr ? batch.format : isLossy (input) ? findOutputFormatNamed ("flac") : nullptr;

        if (format == nullptr)
            return batch.outputDirectory.getChildFile (input.getFileName());

        return batch.outputDirectory.getChildFile (input.getFileNameWithoutExtension() + "." + format->choice);
    }

    bool isFolder (const juce::File& file)
    {
        // The overload with an error code does not throw, so a path that is missing counts as a
        // file and stays in the list.
        std::error_code error;
        return std::filesystem::is_directory (rawPath (file), error);
    }

    // Listed by name as bytes: JUCE's own listing loses names that are not UTF-8. Anything but a
    // folder counts, so a FIFO or a broken link is named with its fault rather than left out.
    void addAudioFilesOf (const juce::File& folder, std::vector<juce::File>& inputs)
    {
        std::vector<juce::File> files;
        std::error_code error;

        // A folder that cannot be opened gives an empty loop and sets error, which is checked
        // right after.
        for (const auto& entry : std::filesystem::directory_iterator (rawPath (folder), error))
            if (std::error_code notFolder; ! entry.is_directory (notFolder))
                files.push_back (folder.getChildFile (textFromRawBytes (entry.path().filename().native())));

        if (error)
            throw RenderFailure ("cannot list the folder " + folder.getFullPathName() + ": " + juce::String (error.message()).toLowerCase());

        // Directory order is unspecified. selectJobs picks a shard by position in the list, so
        // processes sharing a batch need the same order.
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
    std::map<std::string, juce::File> readers, writers;

    // Gathers the inputs before checking outputs, because an output may fall on an input that
    // comes later in the list.
    for (const auto& input : inputs)
        readers.emplace (fileIdentity (input), input);

    for (const auto& input : inputs)
    {
        const auto output = outputFor (input, batch);
        const auto identity = fileIdentity (output);

        // Only a reader with another path is refused here. An output that falls on its own input
        // passes this test.
        if (const auto reader = readers.find (identity); reader != readers.end() && reader->second != input)
            throw RenderFailure (input.getFullPathName() + " would be written over " + reader->second.getFullPathName()
                                 + ", another input; nothing was rendered");

        // song.mp3 and song.ogg both lead to song.flac, so the second is refused. The same input
        // named twice is caught here too.
        const auto [writer, isNew] = writers.emplace (identity, input);

        if (! isNew)
            throw RenderFailure (writer->second.getFullPathName() + " and " + input.getFullPathName() + " would both be written to "
                                 + output.getFullPathName() + "; nothing was rendered");

        items.push_back ({ input, output, {}, 0 });
    }

    return items;
}
