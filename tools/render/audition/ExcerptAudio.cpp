/*
 * Cuts the excerpt out of the input or of a full render, then scales, measures and encodes it for
 * the page. cutOriginal and cutRender stream the whole audio through an ExcerptTaker, which spools
 * and meters the excerpt's frames, and they return its figures beside those of the whole.
 * playExcerpt comes later, when the gain is known, and replays the spool block by block, so that
 * an excerpt is not held in memory at once. It uses the spool up, so a CutExcerpt can be played
 * only once.
 */
#include "audition/ExcerptAudio.h"

#include "compare/AverageSpectrum.h"
#include "files/AudioInput.h"
#include "files/AudioOutput.h"
#include "loudness/LoudnessMatch.h"
#include "offline/OfflineRender.h"

#include <algorithm>

namespace
{
    // Takes the frames of the excerpt out of audio that arrives in order, block by block.
    class ExcerptTaker
    {
    public:
        ExcerptTaker (const Excerpt& excerptToTake, const juce::File& scratchFolder, int numChannels, double sampleRate)
            : excerpt (excerptToTake), audio (std::make_unique<AudioSpool> (scratchFolder, numChannels)), meter (numChannels, sampleRate)
        {
        }

        // Blocks must arrive in order and without gaps, since position is the only record of where
        // a block lies in the whole audio.
        void take (const juce::AudioBuffer<float>& block, int startSample, int numSamples)
        {
            // The overlap of block and excerpt, in frames of the whole audio. For an excerpt of
            // 500 frames from 1000, a first block of 1024 gives 1000 to 1024, 24 frames at offset
            // 1000; the next gives 1024 to 1500, 476 frames at offset 0. Without overlap, from is
            // not below to and nothing is taken.
            const auto from = juce::jmax (position, excerpt.start), to = juce::jmin (position + numSamples, excerpt.start + excerpt.length);

            if (from < to)
            {
                const auto offset = startSample + static_cast<int> (from - position);
                audio->append (block, offset, static_cast<int> (to - from));
                meter.add (block, offset, static_cast<int> (to - from));
            }

            position += numSamples;
        }

        // Gives the spool away, so it is called once, after the last block.
        CutExcerpt cut (std::optional<LoudnessFigures> render) { return { std::move (audio), meter.figures(), render }; }

    private:
        Excerpt excerpt;
        std::unique_ptr<AudioSpool> audio;
        LoudnessMeter meter;
        juce::int64 position = 0;
    };
}

CutExcerpt cutOriginal (const juce::File& file, const Excerpt& excerpt, const juce::File& scratchFolder)
{
    AudioInput input (file);
    ExcerptTaker taker (excerpt, scratchFolder, input.getNumChannels(), input.getSampleRate());
    LoudnessMeter whole (input.getNumChannels(), input.getSampleRate());
    juce::AudioBuffer<float> buffer (input.getNumChannels(), AudioInput::framesPerDecode);

    for (;;)
    {
        const auto decoded = input.read (buffer, AudioInput::framesPerDecode);
        taker.take (buffer, 0, decoded);
        whole.add (buffer, 0, decoded);

        // Tested after both meters have had the block, so the last, short one still counts.
        if (decoded < AudioInput::framesPerDecode)
            return taker.cut (whole.figures());
    }
}

CutExcerpt cutRender (const juce::File& file, const PluginSettings& settings, int blockSize, const Excerpt& excerpt,
                      const juce::File& scratchFolder, const std::function<void (double)>& progress)
{
    // A processor of its own for each call: no tails or settings carry over from another version,
    // and renders at the same time do not share one.
    HalvekAudioProcessor processor;
    applySettings (processor, settings);
    AudioInput input (file);
    ExcerptTaker taker (excerpt, scratchFolder, input.getNumChannels(), input.getSampleRate());
    // The whole input is rendered, not just the excerpt, so that the processor reaches the excerpt
    // in the state a full render would give it. Asking for 32-bit float leaves the rounding to the
    // page's depth to playExcerpt, after the gain.
    const auto measured = renderAligned (processor, input, SampleFormat { 32, true },
                                         [&] (const auto& audio, int start, int num) { taker.take (audio, start, num); }, blockSize, progress);
    return taker.cut (measured.output);
}

SampleFormat pageSampleFormat (SampleFormat input)
{
    if (input.isFloat || input.bits > 24)
        return { 24, false };

    // An integer input keeps its depth if FLAC output can store it, and otherwise gets 16 bits.
    return canStore (flacOutputFormat(), input) ? input : SampleFormat { 16, false };
}

PlayedExcerpt playExcerpt (CutExcerpt& cut, double gainDecibels, const InputSurvey& survey, const juce::File& scratchFolder)
{
    // decibelsToGain returns 0 at or below its floor, by default -100 dB. The floor of -1000 given
    // here lets a very large cut still scale the samples.
    PlayedExcerpt played;
    // As --match-loudness scales a render: one float gain over the float samples.
    played.gain = static_cast<float> (juce::Decibels::decibelsToGain (gainDecibels, -1000.0));
    played.flac = createScratchFile (scratchFolder);

    AverageSpectrum spectrum (survey.sampleRate, survey.numChannels);
    LoudnessMeter written (survey.numChannels, survey.sampleRate);

    {
        // The inner scope ends the output's life before the function returns; the descriptor it
        // writes to belongs to played and outlives it.
        const auto format = pageSampleFormat (survey.sampleFormat);
        AudioOutput output (played.flac.get(), flacOutputFormat(), survey.sampleRate, survey.numChannels, format);

        // The figures and the spectrum are of the samples the page plays, rounded to their depth;
        // what rounding clips is counted before it.
        cut.audio->replay ([&] (juce::AudioBuffer<float>& audio, int numSamples)
        {
            audio.applyGain (0, numSamples, played.gain);

            // Exactly 1.0 does not count as over full scale. The channels are added together, and
            // total below counts samples in the same way: 1000 stereo frames are 2000.
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                played.clipped.samples += std::count_if (audio.getReadPointer (channel), audio.getReadPointer (channel) + numSamples,
                                                         [] (float sample) { return std::abs (sample) > 1.0f; });

            played.clipped.total += static_cast<juce::int64> (numSamples) * audio.getNumChannels();
            // storeInPlace rounds the buffer itself, so the count has to come before it, and the
            // spectrum, the meter and the file after it.
            played.clipped.peak = juce::jmax (played.clipped.peak, storeInPlace (audio, 0, numSamples, format));
            spectrum.append (audio, 0, numSamples);
            written.add (audio, 0, numSamples);
            output.write (audio, 0, numSamples);
        });

        output.finish();
    }

    played.figures = written.figures();

    spectrum.finish();
    played.spectrum = spectrum.smoothed();
    // Frees the spool as soon as the FLAC file is complete, rather than keeping both for as long
    // as the cut lives.
    cut.audio.reset();
    return played;
}
