#pragma once

#include "loudness/LoudnessMeter.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

// The input's and the output's meters of a render, fed its blocks in order: directly, or on a
// thread of their own through a ring of copies. Either way each meter sees the same frames in the
// same blocks, so its figures are the same.
class BlockMeters
{
public:
    // Blocks of more than largestQueuedBlock frames are always measured directly.
    BlockMeters (int numChannels, double sampleRate, int blockSize, bool onAnotherThread);
    ~BlockMeters();

    BlockMeters (const BlockMeters&) = delete;
    BlockMeters& operator= (const BlockMeters&) = delete;

    // The blocks are copied before the caller can change them.
    void addInput (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)  { add (input, audio, startSample, numSamples); }
    void addOutput (const juce::AudioBuffer<float>& audio, int startSample, int numSamples) { add (output, audio, startSample, numSamples); }

    // Waits for everything queued to be measured; throws what a meter threw.
    std::pair<LoudnessFigures, LoudnessFigures> figures();

    // The ring then holds at most 2 MB.
    static constexpr int largestQueuedBlock = 4096;

private:
    struct Block
    {
        LoudnessMeter* meter = nullptr;
        juce::AudioBuffer<float> audio;
        int numSamples = 0;
    };

    // Enough to ride out a slow moment of either side; the worker is woken a batch at a time, not
    // for every block.
    static constexpr size_t ringSize = 64, wakeEvery = 16;

    void add (LoudnessMeter& meter, const juce::AudioBuffer<float>& audio, int startSample, int numSamples);
    void measureQueued();
    void stop (bool abandon);

    LoudnessMeter input, output;
    std::array<Block, ringSize> ring;
    size_t written = 0, queued = 0;
    bool ended = false, abandoned = false;
    std::exception_ptr failure; // the worker's, read once it has ended
    std::mutex mutex;
    std::condition_variable blocksQueued, spaceFreed;
    std::thread worker;
};
