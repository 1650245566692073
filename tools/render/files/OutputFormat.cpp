/*
 * One table describes the formats, and the lookups hand out pointers and references to its
 * entries, which stay valid while the program runs. subtypeFor is where a sample format meets a
 * table row; soundFileFormat, canStore and storableChoices go through it, so a 0 in the table
 * rules out that depth for all three. A new row is picked up by the lookups and lists, but the
 * message in outputFormatFor spells out its extensions by hand.
 */
#include "files/OutputFormat.h"

#include "terminal/Failures.h"

#include <sndfile.h>

namespace
{
    // WAV is opened as RF64, which libsndfile writes as a plain WAV while the data fits in 4 GB.
    // FLAC, where lossy inputs are archived, holds a decoded float at its deepest; AIFF asks for --bits.
    const OutputFormat outputFormats[] {
        { "WAV file", "wav", ".wav", SF_FORMAT_RF64, SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT, false },
        { "FLAC file", "flac", ".flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, 0, true },
        { "AIFF file", "aiff", ".aif .aiff .aifc", SF_FORMAT_AIFF, SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, 0, false },
    };

    // 0 can stand for "not stored" because libsndfile's subtypes for these formats are not 0. A
    // float of another size than 32 bits gets 0 in each format.
    int subtypeFor (const OutputFormat& format, SampleFormat sampleFormat)
    {
        if (sampleFormat.isFloat)
            return sampleFormat.bits == 32 ? format.float32 : 0;

        switch (sampleFormat.bits)
        {
            case 8:  return format.int8;
            case 16: return format.int16;
            case 24: return format.int24;
            default: return 0;
        }
    }
}

const OutputFormat* findOutputFormat (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();

    // The extension keeps its dot and must equal a whole entry, so "MIX.AIFF" matches ".aiff". A
    // name without an extension matches nothing.
    for (const auto& format : outputFormats)
        if (extension.isNotEmpty() && juce::StringArray::fromTokens (format.extensions, false).contains (extension))
            return &format;

    return nullptr;
}

const OutputFormat* findOutputFormatNamed (const juce::String& choice)
{
    // Compared with case, unlike the extension: "WAV" finds nothing.
    for (const auto& format : outputFormats)
        if (choice == format.choice)
            return &format;

    return nullptr;
}

juce::String formatChoices()
{
    juce::StringArray choices;

    for (const auto& format : outputFormats)
        choices.add (format.choice);

    // The first two of three names are joined with commas and the last is added after "or".
    return choices.joinIntoString (", ", 0, choices.size() - 1) + " or " + choices[choices.size() - 1];
}

const OutputFormat& flacOutputFormat()
{
    // Dereferenced unchecked, so the table must keep an entry whose choice is "flac".
    return *findOutputFormatNamed ("flac");
}

const OutputFormat& outputFormatFor (const juce::File& file)
{
    if (const auto* format = findOutputFormat (file))
        return *format;

    throw UsageError ("cannot tell the output format from '" + file.getFileName()
                      + "': end it in .wav, .aif, .aiff, .aifc or .flac");
}

std::optional<int> soundFileFormat (const OutputFormat& format, SampleFormat sampleFormat)
{
    // The container and the subtype use separate bits of libsndfile's format code, so OR combines
    // them.
    if (const auto subtype = subtypeFor (format, sampleFormat); subtype != 0)
        return format.container | subtype;

    return std::nullopt;
}

bool canStore (const OutputFormat& format, SampleFormat sampleFormat)
{
    return subtypeFor (format, sampleFormat) != 0;
}

juce::String storableChoices (const OutputFormat& format)
{
    juce::StringArray choices;

    // FLAC passes 16 and 24 but not 32f, its float32 being 0. 8 bits can be stored but is no
    // --bits choice, so it is not listed.
    for (const auto& choice : bitsChoices)
        if (canStore (format, choice.format))
            choices.add (choice.text);

    return choices.joinIntoString (" or ");
}
