/*
 * Runs a second decode of the input through a plug-in instance and hands the result out in pieces
 * of the caller's size. read() copies from the usable stretch of block, marked by pendingStart and
 * pendingFrames, and calls processNextBlock() when that stretch is empty. leadingToDrop takes the
 * latency off the front, while length and produced end the output after as many frames as were
 * decoded.
 */
#include "delta/OversamplerRoundTrip.h"

#include "offline/OfflineRender.h"

#include <algorithm>

namespace
{
    void setPlainValue (HalvekAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

OversamplerRoundTrip::OversamplerRoundTrip (const juce::File& inputFile, float oversampleChoice, int blockSizeToUse)
    : input (inputFile), blockSize (blockSizeToUse), block (input.getNumChannels(), blockSizeToUse)
{
    setPlainValue (processor, oversampleID, oversampleChoice);
    setPlainValue (processor, mixID, 0.0f);
    prepareProcessor (processor, input.getNumChannels(), input.getSampleRate(), blockSize);
    leadingToDrop = processor.getLatencySamples();
}

// The blocks are cut from the input's start as the render cuts them, so the oversampler's
// filters see the same block ends.
void OversamplerRoundTrip::processNextBlock()
{
    // AudioInput::read() writes just the frames it returns, so clearing first makes the rest
    // silent; past the end, that silence pushes the delayed tail out.
    block.clear();

    if (! inputEnded)
    {
        const auto decoded = input.read (block, blockSize);
        inputEnded = decoded < blockSize;
        length += decoded;
    }

    processor.processBlock (block, noMidi);

    const auto dropped = static_cast<int> (std::min<juce::int64> (leadingToDrop, blockSize));
    leadingToDrop -= dropped;
    pendingStart = dropped;
    // With blocks of 512, a latency of 60 and 1000 input frames, three blocks yield 452, 512 and
    // 36 frames.
    pendingFrames = static_cast<int> (std::max<juce::int64> (0, std::min<juce::int64> (blockSize - dropped, length - produced)));
    produced += pendingFrames;
}

void OversamplerRoundTrip::read (juce::AudioBuffer<float>& frames, int numFrames)
{
    for (int done = 0; done < numFrames;)
    {
        if (pendingFrames == 0)
        {
            if (inputEnded && produced == length)
            {
                frames.clear (done, numFrames - done);
                return;
            }

            processNextBlock();
            continue;
        }

        const auto count = std::min (pendingFrames, numFrames - done);

        for (int channel = 0; channel < frames.getNumChannels(); ++channel)
            frames.copyFrom (channel, done, block, channel, pendingStart, count);

        pendingStart += count;
        pendingFrames -= count;
        done += count;
    }
}
