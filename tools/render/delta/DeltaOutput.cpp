/*
 * Writes the difference between a render's output and a reference decoded from the same input. The
 * constructor checks the target, then opens the reference and a 32-bit float writer with the
 * reference's rate and channels. Each add() reads as many reference frames as it is given output
 * frames, so calls must follow the output in order and without gaps. Last, finish() closes the
 * writer and hands the file over.
 */
#include "delta/DeltaOutput.h"

#include "terminal/Failures.h"

#include <cmath>
#include <limits>

namespace
{
    // Called while the first member is initialised, so a bad name or a clash is refused before any
    // output file is set up.
    const juce::File& checkedTarget (const juce::File& deltaFile, const juce::File& input, const juce::File& output)
    {
        if (! deltaFile.hasFileExtension ("wav"))
            throw UsageError ("--delta writes a 32-bit float WAV; give it a .wav name, not " + deltaFile.getFileName());

        if (deltaFile == output || isSameFile (deltaFile, input) || isSameFile (deltaFile, output))
            throw RenderFailure ("--delta " + deltaFile.getFullPathName() + " would overwrite an audio file of this render");

        return deltaFile;
    }
}

// The plain difference is tried first, then the next float above and below it. With reference 1
// and output 1e-9 the difference rounds to -1; the three sums are 0, about 6e-8 and about -1.2e-7,
// none of them the output, so -1 is returned.
float deltaBetween (float reference, float output)
{
    const auto delta = output - reference;

    if (reference + delta == output)
        return delta;

    constexpr auto infinity = std::numeric_limits<float>::infinity();

    for (const auto neighbour : { std::nextafter (delta, infinity), std::nextafter (delta, -infinity) })
        if (reference + neighbour == output)
            return neighbour;

    return delta;
}

DeltaOutput::DeltaOutput (const juce::File& deltaFile, const juce::File& inputFile, const juce::File& output, SampleFormat format,
                          const HalvekAudioProcessor& rendering, int blockSize, bool replaceExisting)
    : file (std::make_unique<SafeOutputFile> (checkedTarget (deltaFile, inputFile, output), replaceExisting)),
      reference (inputFile, rendering.valueTreeState.getRawParameterValue (oversampleID)->load(), blockSize),
      outputFormat (format)
{
    // The dereference relies on checkedTarget() having insisted on a .wav name.
    const auto* wav = findOutputFormat (deltaFile);
    writer.emplace (file->getDescriptor(), *wav, reference.getSampleRate(), reference.getNumChannels(), SampleFormat { 32, true });
}

void DeltaOutput::add (const juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const auto numChannels = output.getNumChannels();
    // The last argument lets the buffers keep their memory when a block is no larger than an
    // earlier one.
    referenceFrames.setSize (numChannels, numSamples, false, false, true);
    deltaFrames.setSize (numChannels, numSamples, false, false, true);

    // The output is exactly as long as what the input decodes, so this never runs short.
    reference.read (referenceFrames, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // startSample applies to the output alone; the reference and delta blocks begin at 0.
        const auto* out = output.getReadPointer (channel, startSample);
        const auto* ref = referenceFrames.getReadPointer (channel);
        auto* delta = deltaFrames.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            delta[i] = deltaBetween (ref[i], storedSample (out[i], outputFormat));
    }

    writer->write (deltaFrames, 0, numSamples);
}

std::unique_ptr<SafeOutputFile> DeltaOutput::finish()
{
    // The writer uses the file's descriptor, so it is finished and destroyed before the file is
    // handed over. Neither add() nor finish() may be called after this, as both need the writer.
    writer->finish();
    writer.reset();
    return std::move (file);
}
