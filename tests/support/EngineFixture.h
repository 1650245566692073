/*
 * Prepares the engine with known settings and runs a whole buffer through it in place. Call
 * prepareEngine first; a buffer given to run should fit the block size and channel count prepared
 * there.
 */
#pragma once

#include "CorvaneMasteringTapeSaturator.h"

namespace test
{
    struct EngineSettings
    {
        float input = 0, drive = 0, texture = 50, color = 0, mix = 100, output = 0;
    };

    inline void prepareEngine (CorvaneMastering<float>& engine, const EngineSettings& settings,
                               double sampleRate = 48000.0, int numChannels = 2, int blockSize = 4096)
    {
        engine.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) }, blockSize);
        engine.input = settings.input;
        engine.drive = settings.drive;
        engine.texture = settings.texture;
        engine.color = settings.color;
        engine.mix = settings.mix;
        engine.output = settings.output;
    }

    inline void run (CorvaneMastering<float>& engine, juce::AudioBuffer<float>& buffer)
    {
        /* The block refers to the buffer's own samples, so the processed audio replaces the input. */
        juce::dsp::AudioBlock<float> block (buffer);
        engine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}
