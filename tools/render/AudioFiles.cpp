/*
 * Handles the audio files at both ends of a render: opening and checking the input, choosing an
 * output format and bit depth, and writing samples. One shared format manager serves reading and
 * writing, so both know the same file types. Output is meant to go through a SafeOutputFile: a
 * writer is created on its temporary file, filled, destroyed, and then commit() moves the result
 * to the target. Failures surface as exceptions, except in writeRounded and isSameFile, which
 * return false.
 */
#include "AudioFiles.h"

#include "Failures.h"

#include <filesystem>
#include <vector>

namespace
{
    struct SupportedFormats : juce::AudioFormatManager
    {
        SupportedFormats()
        {
            registerFormat (new juce::WavAudioFormat(), true);
            registerFormat (new juce::AiffAudioFormat(), false);
            registerFormat (new juce::FlacAudioFormat(), false);
        }
    };

    juce::AudioFormatManager& supportedFormats()
    {
        // Built on first use and kept until the program exits, so the format references handed out
        // by outputFormatFor stay valid.
        static SupportedFormats formats;
        return formats;
    }

    juce::String cannotRead (const juce::File& file, const juce::String& why)
    {
        return "cannot read " + file.getFullPathName() + ": " + why;
    }

    juce::String alreadyExists (const juce::File& file)
    {
        return file.getFullPathName() + " already exists; add --force to replace it";
    }

    // FLAC's own default compression level.
    constexpr int flacDefaultQuality = 5;
}

// The file checks come before the reader is created because a null reader does not say why it
// failed; by then only the content is left to blame.
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file)
{
    if (file.isDirectory())
        throw RenderFailure (cannotRead (file, "it is a folder"));

    if (! file.existsAsFile())
        throw RenderFailure (cannotRead (file, "no such file"));

    if (! file.hasReadAccess())
        throw RenderFailure (cannotRead (file, "permission denied"));

    std::unique_ptr<juce::AudioFormatReader> reader (supportedFormats().createReaderFor (file));

    if (reader == nullptr)
        throw RenderFailure (cannotRead (file, "not a WAV, AIFF or FLAC file"));

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderFailure (file.getFullPathName() + " has " + juce::String (reader->numChannels)
                             + " channels; only mono and stereo files are supported");

    return reader;
}

juce::AudioFormat& outputFormatFor (const juce::File& file)
{
    if (auto* format = supportedFormats().findFormatForFileExtension (file.getFileExtension()))
        return *format;

    throw UsageError ("cannot tell the output format from '" + file.getFileName()
                      + "': end it in .wav, .aif, .aiff or .flac");
}

SampleFormat sampleFormatOf (const juce::AudioFormatReader& reader)
{
    // JUCE writes 32-bit samples only as float, so a 32-bit integer input keeps its width that way.
    const auto bits = static_cast<int> (reader.bitsPerSample);
    return { bits, reader.usesFloatingPointData || bits == 32 };
}

// Float is accepted only as 32-bit WAV. Integers must be narrower than 32 bits even if the format
// lists that depth, because JUCE would write them as float.
bool canStore (juce::AudioFormat& format, SampleFormat sampleFormat)
{
    if (sampleFormat.isFloat)
        return sampleFormat.bits == 32 && dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;

    return sampleFormat.bits < 32 && format.getPossibleBitDepths().contains (sampleFormat.bits);
}

juce::String describe (SampleFormat sampleFormat)
{
    return juce::String (sampleFormat.bits) + "-bit" + (sampleFormat.isFloat ? " float" : "");
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, const juce::File& file,
                                                       double sampleRate, int numChannels, SampleFormat sampleFormat)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        throw RenderFailure ("cannot write in " + file.getParentDirectory().getFullPathName() + ": " + stream->getStatus().getErrorMessage());

    const auto quality = dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr ? flacDefaultQuality : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                             static_cast<unsigned int> (numChannels),
                                                                             sampleFormat.bits, {}, quality));
    // On failure the stream still belongs to this function and is closed as the exception leaves.
    if (writer == nullptr)
        throw RenderFailure ("cannot write " + describe (sampleFormat) + " " + format.getFormatName()
                             + " at " + juce::String (sampleRate) + " Hz");

    stream.release(); // the writer owns it now
    return writer;
}

// Float writers take the samples as they are. For integers each sample is scaled to steps of the
// bit depth, rounded, clamped and shifted to the top of an int. At 16 bits there are 32768 steps
// per unit and the shift factor is 65536: 0.5 becomes step 16384 and is stored as 1073741824.
bool writeRounded (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (writer.isFloatingPoint())
        return writer.writeFromAudioSampleBuffer (buffer, startSample, numSamples);

    // The writer takes integers left-justified in 32 bits.
    const auto bits = writer.getBitsPerSample();
    const auto steps = static_cast<double> (juce::int64 { 1 } << (bits - 1));
    const auto justify = juce::int64 { 1 } << (32 - bits);

    std::vector<std::vector<int>> integers (static_cast<size_t> (buffer.getNumChannels()), std::vector<int> (static_cast<size_t> (numSamples)));
    std::vector<const int*> channels;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* source = buffer.getReadPointer (channel, startSample);
        auto* destination = integers[static_cast<size_t> (channel)].data();

        for (int i = 0; i < numSamples; ++i)
        {
            // The positive side has one step fewer: at 16 bits, 1.0 rounds to 32768 and is held at
            // 32767, while -1.0 keeps its exact -32768.
            const auto step = juce::jlimit (-steps, steps - 1.0, std::round (static_cast<double> (source[i]) * steps));
            // The product is formed in 64 bits; after the clamp it fits an int, down to -32768 *
            // 65536, the lowest value an int holds.
            destination[i] = static_cast<int> (static_cast<juce::int64> (step) * justify);
        }

        channels.push_back (destination);
    }

    // JUCE's writer expects the list of channel pointers to end with a null.
    channels.push_back (nullptr);
    return writer.write (channels.data(), numSamples);
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // With an error code the comparison does not throw; a path that does not exist yet, such as a
    // new output, simply gives false.
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

// Checking here lets a bad target fail before any rendering is done. If commit() is never reached,
// the temporary file's destructor deletes what was written.
SafeOutputFile::SafeOutputFile (const juce::File& targetFile, bool replace)
    : target (targetFile),
      replaceExisting (replace),
      temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
    if (target.isDirectory())
        throw RenderFailure ("cannot write " + target.getFullPathName() + ": it is a folder");

    if (! target.getParentDirectory().isDirectory())
        throw RenderFailure ("cannot write " + target.getFullPathName() + ": the folder "
                             + target.getParentDirectory().getFullPathName() + " does not exist");

    if (target.exists() && ! replaceExisting)
        throw RenderFailure (alreadyExists (target));
}

// Destroy the writer on the temporary file first: it completes the file's header and closes the
// stream as it goes, so moving the file earlier could put an unfinished one in place.
void SafeOutputFile::commit()
{
    // It may have appeared while we were rendering.
    if (target.exists() && ! replaceExisting)
        throw RenderFailure (alreadyExists (target));

    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderFailure ("cannot move the result into place at " + target.getFullPathName());
}
