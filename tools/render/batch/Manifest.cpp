#include "batch/Manifest.h"

#include "terminal/Failures.h"
#include "FactoryPresets.h"
#include "files/OutputFormat.h"
#include "settings/TypedValues.h"
#include "files/RegularFiles.h"

#include <iostream>
#include <map>

namespace
{
    struct LineError : UsageError
    {
        LineError (int line, const juce::String& what) : UsageError ("manifest line " + juce::String (line) + ": " + what) {}
    };

    // Files that exist are known by device and inode, so a link or a second spelling of a path is
    // the same file; the others by their full path.
    juce::String identityOf (const juce::File& file)
    {
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
            return juce::String (static_cast<juce::uint64> (info.st_dev)) + ":" + juce::String (static_cast<juce::uint64> (info.st_ino));

        return file.getFullPathName();
    }

    // The manifest's text, refused whole when it is too large or not text.
    juce::String readText (const juce::File& manifest)
    {
        const auto bytes = readRegularFile (manifest, "the manifest ", ManifestLimits::maxBytes);
        const auto* data = static_cast<const char*> (bytes.getData());

        if (std::memchr (data, 0, bytes.getSize()) != nullptr || ! juce::CharPointer_UTF8::isValidString (data, static_cast<int> (bytes.getSize())))
            throw UsageError ("the manifest " + manifest.getFullPathName() + " is not UTF-8 text");

        return juce::String::fromUTF8 (data, static_cast<int> (bytes.getSize()));
    }

    // preset=NAME: the job's factory preset, once a line; it is applied before the line's other
    // settings, whatever its column, so those always refine it.
    void setPreset (int line, const juce::String& name, BatchItem& job)
    {
        if (job.preset)
            throw LineError (line, "names two presets ('" + *job.preset + "' and '" + name + "'); one preset, then settings to change it");

        if (findFactoryPreset (name) == nullptr)
            throw LineError (line, unknownPresetMessage (name));

        job.preset = name;
    }

    // A settings column: a parameter, or the job's preset.
    void addSetting (HalvekAudioProcessor& checker, int line, int column, const juce::String& text, BatchItem& job)
    {
        const auto equals = text.indexOfChar ('=');

        if (equals <= 0)
            throw LineError (line, "column " + juce::String (column) + " wants ID=VALUE (for example drive=6), not '" + text + "'");

        const auto id = text.substring (0, equals), value = text.substring (equals + 1);

        if (id == "preset")
            return setPreset (line, value, job);

        try
        {
            if (const auto note = applySetting (checker, id, value); note.isNotEmpty())
                std::cerr << "note: manifest line " << line << ": " << note << std::endl;
        }
        catch (const UsageError& error)
        {
            throw LineError (line, error.what());
        }

        job.settings.emplace_back (id, value);
    }

    BatchItem parseLine (HalvekAudioProcessor& checker, const juce::File& folder, int line, const juce::String& text)
    {
        juce::StringArray columns;
        columns.addTokens (text, "\t", {});

        if (columns.size() < 2)
            throw LineError (line, "wants an input and an output, separated by a tab");

        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].isEmpty())
                throw LineError (line, "column " + juce::String (column + 1) + " is empty");

        BatchItem job { folder.getChildFile (columns[0]), folder.getChildFile (columns[1]), {}, line };

        if (findOutputFormat (job.output) == nullptr)
            throw LineError (line, "the output " + columns[1] + " is not a WAV, AIFF or FLAC file (.wav, .aif, .aiff, .aifc, .flac)");

        for (int column = 2; column < columns.size(); ++column)
            addSetting (checker, line, column + 1, columns[column], job);

        return job;
    }

    // No output twice, and none over a file that any job reads.
    void refuseClashes (const std::vector<BatchItem>& jobs)
    {
        std::map<juce::String, int> readers, writers;

        for (const auto& job : jobs)
            readers.emplace (identityOf (job.input), job.line);

        for (const auto& job : jobs)
        {
            const auto output = identityOf (job.output);

            if (const auto reader = readers.find (output); reader != readers.end())
                throw LineError (job.line, "the output " + job.output.getFullPathName() + " is the input of line " + juce::String (reader->second));

            if (const auto [writer, isNew] = writers.emplace (output, job.line); ! isNew)
                throw LineError (job.line, "the output " + job.output.getFullPathName() + " is written by line " + juce::String (writer->second) + " too");
        }
    }
}

std::vector<BatchItem> readManifest (const juce::File& manifest)
{
    const auto lines = juce::StringArray::fromLines (readText (manifest));

    if (lines.size() > ManifestLimits::maxLines)
        throw UsageError ("the manifest has more than " + juce::String (ManifestLimits::maxLines) + " lines; split it");

    HalvekAudioProcessor checker;
    std::vector<BatchItem> jobs;

    for (int index = 0; index < lines.size(); ++index)
    {
        const auto line = index + 1;
        const auto& text = lines[index];

        if (text.getNumBytesAsUTF8() > static_cast<size_t> (ManifestLimits::maxLineBytes))
            throw LineError (line, "longer than " + juce::String (ManifestLimits::maxLineBytes) + " bytes");

        if (text.trim().isEmpty() || text.startsWithChar ('#'))
            continue;

        jobs.push_back (parseLine (checker, manifest.getParentDirectory(), line, text));
    }

    if (jobs.empty())
        throw UsageError ("the manifest " + manifest.getFullPathName() + " lists no jobs");

    refuseClashes (jobs);
    return jobs;
}
