/*
 * Measures one opened file in a single pass: every block read goes to the spectrum, the whole-file
 * meter and the short-term meter, and their results are collected once the input has run out.
 */
#include "compare/AudioAnalysis.h"

#include "files/AudioInput.h"
#include "compare/AverageSpectrum.h"
#include "compare/ShortTermLoudness.h"

AudioAnalysis analyseAudio (AudioInput& input, const juce::File& file)
{
    AudioAnalysis analysis;
    analysis.file = file;
    analysis.sampleRate = input.getSampleRate();
    analysis.numChannels = input.getNumChannels();

    AverageSpectrum spectrum (analysis.sampleRate, analysis.numChannels);
    LoudnessMeter meter (analysis.numChannels, analysis.sampleRate);
    ShortTermLoudness shortTerm (analysis.numChannels, analysis.sampleRate);
    juce::AudioBuffer<float> buffer (analysis.numChannels, spectrum.hop());

    for (;;)
    {
        const auto decoded = input.read (buffer, spectrum.hop());

        if (decoded > 0)
        {
            spectrum.add (buffer, decoded);
            meter.add (buffer, 0, decoded);
            shortTerm.add (buffer, decoded);
            analysis.length += decoded;
        }

        // A block shorter than a hop is the last. A length that is an exact multiple of the hop
        // takes one more read, which gives 0 and adds nothing.
        if (decoded < spectrum.hop())
            break;
    }

    analysis.figures = meter.figures();
    analysis.spectrum = spectrum.smoothed();
    analysis.shortTerm = shortTerm.readings();
    return analysis;
}
