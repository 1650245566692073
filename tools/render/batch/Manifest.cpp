/*
 * Turns a manifest into a checked job list before any audio is rendered. The file is read whole,
 * cut into lines that are views of that buffer, and each line is checked as text and parsed into a
 * BatchItem; the comparison of outputs with inputs comes last, as it needs the full list. One
 * processor tries out the settings of all lines and is then dropped, so the jobs carry their
 * settings as text. The first fault found ends the reading.
 */
#include "batch/Manifest.h"

#include "terminal/Failures.h"
#include "presets/FactoryPresets.h"
#include "files/OutputFormat.h"
#include "files/RawNames.h"
#include "settings/TypedValues.h"
#include "files/RegularFiles.h"

#include <iostream>
#include <map>
#include <string_view>

namespace
{
    // Still a UsageError, so whoever handles those needs no extra case; it only puts the line
    // number in front.
    struct LineError : UsageError
    {
        LineError (int line, const juce::String& what) : UsageError ("manifest line " + juce::String (line) + ": " + what) {}
    };

    // Too large is a refusal of what the manifest holds, exit 2 like every other.
    juce::MemoryBlock readBytes (const juce::File& manifest)
    {
        try
        {
            // Other errors of the read pass through unchanged.
            return readRegularFile (manifest, "the manifest ", ManifestLimits::maxBytes);
        }
        catch (const FileTooLarge& tooLarge)
        {
            throw UsageError (tooLarge.what());
        }
    }

    // Each line without its LF or CRLF (the last may lack one), a byte-order mark in front skipped.
    // A CR anywhere else is left in its line, which refuses it.
    std::vector<std::string_view> linesOf (std::string_view text)
    {
        // On a text shorter than three bytes substr gives what there is, so this comparison holds
        // for an empty file too.
        if (text.substr (0, 3) == "\xef\xbb\xbf")
            text.remove_prefix (3);

        // The views point into the caller's buffer, which has to outlive them.
        std::vector<std::string_view> lines;

        while (! text.empty())
        {
            // Tested before a line is added, so exactly maxLines lines pass. A final LF opens no
            // further line: "a", LF, "b", LF makes two.
            if (lines.size() == static_cast<size_t> (ManifestLimits::maxLines))
                throw UsageError ("the manifest has more than " + juce::String (ManifestLimits::maxLines) + " lines; split it");

            const auto end = text.find ('\n');
            auto line = text.substr (0, end);

            // Only a CR right before an LF belongs to the line ending. A last line that ends in a
            // CR without an LF keeps it, and textOf refuses it.
            if (end != std::string_view::npos && ! line.empty() && line.back() == '\r')
                line.remove_suffix (1);

            lines.push_back (line);
            text.remove_prefix (end == std::string_view::npos ? text.size() : end + 1);
        }

        return lines;
    }

    // The line as text: strictly UTF-8 (a path with an overlong '/' must not become another path),
    // with no control character but the tab that separates its columns.
    juce::String textOf (int line, std::string_view bytes)
    {
        // Counts bytes, not characters, and leaves out the line ending.
        if (bytes.size() > static_cast<size_t> (ManifestLimits::maxLineBytes))
            throw LineError (line, "longer than " + juce::String (ManifestLimits::maxLineBytes) + " bytes");

        // Steps from one character to the next, so the control tests see only first bytes: a
        // two-byte "é" moves on by 2.
        for (size_t at = 0; at < bytes.size();)
        {
            const auto byte = static_cast<unsigned char> (bytes[at]);
            const auto where = "byte " + juce::String (at + 1);

            // Comes before the general control test, which would also catch it but could not
            // explain the line endings.
            if (byte == '\r')
                throw LineError (line, where + " is a carriage return within the line; lines end in LF or CRLF");

            if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
                throw LineError (line, where + " is a control character (0x" + juce::String::toHexString (byte).paddedLeft ('0', 2) + ")");

            const auto length = utf8SequenceLength (bytes, at);

            if (length == 0)
                throw LineError (line, where + " is not UTF-8 (a stray or overlong byte, a surrogate or a code point past U+10FFFF)");

            at += length;
        }

        // The length limit above makes the cast to int fit, and a zero byte, which would cut the
        // text short, has been refused as a control character.
        return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    }

    // preset=NAME: the job's factory preset, once a line; it is applied before the line's other
    // settings, whatever its column, so those always refine it.
    void setPreset (int line, const juce::String& name, BatchItem& job)
    {
        if (job.preset)
            throw LineError (line, "names two presets ('" + *job.preset + "' and '" + name + "'); one preset, then settings to change it");

        // renderOne later dereferences this same lookup without a test, so an unknown name has to
        // stop here.
        if (findFactoryPreset (name) == nullptr)
            throw LineError (line, unknownPresetMessage (name));

        job.preset = name;
    }

    // A settings column: a parameter, or the job's preset.
    void addSetting (HalvekAudioProcessor& checker, int line, int column, const juce::String& text, BatchItem& job)
    {
        // The first '=' splits, so a value may hold another. For drive=6 it is at 5, giving
        // "drive" and "6"; 0 means an empty ID and -1 no '=' at all.
        const auto equals = text.indexOfChar ('=');

        if (equals <= 0)
            throw LineError (line, "column " + juce::String (column) + " wants ID=VALUE (for example drive=6), not '" + text + "'");

        const auto id = text.substring (0, equals), value = text.substring (equals + 1);

        if (id == "preset")
            return setPreset (line, value, job);

        try
        {
            // Only whether the processor accepts the value, and its note, matter here; the value
            // it now holds is not read back.
            if (const auto note = applySetting (checker, id, value); note.isNotEmpty())
                std::cerr << "note: manifest line " << line << ": " << note << std::endl;
        }
        catch (const UsageError& error)
        {
            throw LineError (line, error.what());
        }

        // Reached only by accepted settings, which stay in column order.
        job.settings.emplace_back (id, value);
    }

    // Two tabs in a row make an empty column, which is refused, so a doubled tab cannot shift an
    // output into the settings.
    BatchItem parseLine (HalvekAudioProcessor& checker, const juce::File& folder, int line, const juce::String& text)
    {
        juce::StringArray columns;
        columns.addTokens (text, "\t", {});

        if (columns.size() < 2)
            throw LineError (line, "wants an input and an output, separated by a tab");

        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].isEmpty())
                throw LineError (line, "column " + juce::String (column + 1) + " is empty");

        // getChildFile takes an absolute path as it is. The line number is never 0 here, which is
        // how the render tells a manifest's job from others.
        BatchItem job { folder.getChildFile (columns[0]), folder.getChildFile (columns[1]), {}, line };

        if (findOutputFormat (job.output) == nullptr)
            throw LineError (line, "the output " + columns[1] + " is not a WAV, AIFF or FLAC file (.wav, .aif, .aiff, .aifc, .flac)");

        // Messages count columns from 1, so index 2, the first setting, is called column 3.
        for (int column = 2; column < columns.size(); ++column)
            addSetting (checker, line, column + 1, columns[column], job);

        return job;
    }

    // No output twice, and none over the manifest or a file that any job reads, however named.
    void refuseClashes (const std::vector<BatchItem>& jobs, const juce::File& manifest)
    {
        // Two jobs may read the same input; emplace then keeps the first line, which is the one a
        // message names.
        std::map<std::string, int> readers, writers;
        const auto itself = fileIdentity (manifest);

        for (const auto& job : jobs)
            readers.emplace (fileIdentity (job.input), job.line);

        for (const auto& job : jobs)
        {
            const auto output = fileIdentity (job.output);

            if (output == itself)
                throw LineError (job.line, "the output " + job.output.getFullPathName() + " is the manifest itself");

            if (const auto reader = readers.find (output); reader != readers.end())
                throw LineError (job.line, "the output " + job.output.getFullPathName() + " is the input of line " + juce::String (reader->second));

            // When the output is already listed, emplace changes nothing and returns the earlier
            // entry, whose line the message gives.
            if (const auto [writer, isNew] = writers.emplace (output, job.line); ! isNew)
                throw LineError (job.line, "the output " + job.output.getFullPathName() + " is written by line " + juce::String (writer->second) + " too");
        }
    }
}

std::vector<BatchItem> readManifest (const juce::File& manifest)
{
    const auto bytes = readBytes (manifest);
    // The lines are views of bytes, which therefore stays alive until the loop is done.
    const auto lines = linesOf ({ static_cast<const char*> (bytes.getData()), bytes.getSize() });

    // One processor serves every line, which saves building one for each of up to maxLines lines.
    HalvekAudioProcessor checker;
    std::vector<BatchItem> jobs;

    for (size_t index = 0; index < lines.size(); ++index)
    {
        // Comments and blank lines are counted too, so the number matches what a text editor
        // shows.
        const auto line = static_cast<int> (index) + 1;
        const auto text = textOf (line, lines[index]);

        // The '#' must be the line's first character; after a space the line is read as a job.
        // Skipped lines have already been through textOf, so a bad byte in a comment is refused as
        // well.
        if (text.trim().isEmpty() || text.startsWithChar ('#'))
            continue;

        jobs.push_back (parseLine (checker, manifest.getParentDirectory(), line, text));
    }

    if (jobs.empty())
        throw UsageError ("the manifest " + manifest.getFullPathName() + " lists no jobs");

    refuseClashes (jobs, manifest);
    return jobs;
}
