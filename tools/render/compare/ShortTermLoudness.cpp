/*
 * Cuts incoming audio at the frames where a reading is due, hands each piece to libebur128 and
 * asks it for the short-term loudness at each cut. State carries over between calls of add(), so
 * buffers may have any length but must come in order. Both framesAdded and nextReading count
 * frames from the start of the audio, not of the buffer.
 */
#include "compare/ShortTermLoudness.h"

#include <ebur128.h>

#include <new>

struct ShortTermLoudness::Library
{
    ebur128_state* state;
    ~Library() { ebur128_destroy (&state); }
};

// At 48 kHz the first reading is due after 144000 frames, when the window is full for the first
// time.
ShortTermLoudness::ShortTermLoudness (int channels, double rate)
    : numChannels (channels),
      sampleRate (rate),
      nextReading (static_cast<juce::int64> (windowSeconds * rate))
{
    auto* state = ebur128_init (static_cast<unsigned> (numChannels), static_cast<unsigned long> (sampleRate), EBUR128_MODE_S);

    if (state == nullptr)
        throw std::bad_alloc();

    library.reset (new Library { state });

    if (numChannels == 1)
        ebur128_set_channel (state, 0, EBUR128_DUAL_MONO);
}

ShortTermLoudness::~ShortTermLoudness() = default;

void ShortTermLoudness::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // At 48 kHz this is 4800 frames. It must not be 0: nextReading would stay at framesAdded,
    // count would be 0 and the loop below would never end.
    const auto interval = juce::jmax<juce::int64> (1, static_cast<juce::int64> (intervalSeconds * sampleRate));

    for (int start = 0; start < numSamples;)
    {
        // Up to the next reading, so that each reading ends where it says.
        const auto count = static_cast<int> (juce::jmin<juce::int64> (numSamples - start, nextReading - framesAdded));
        interleaved.resize (static_cast<size_t> (count * numChannels));

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < count; ++i)
                interleaved[static_cast<size_t> (i * numChannels + channel)] = buffer.getSample (channel, start + i);

        if (ebur128_add_frames_float (library->state, interleaved.data(), static_cast<size_t> (count)) != EBUR128_SUCCESS)
            throw std::bad_alloc();

        framesAdded += count;
        start += count;

        if (framesAdded == nextReading)
        {
            double lufs = 0.0;

            if (ebur128_loudness_shortterm (library->state, &lufs) == EBUR128_SUCCESS)
                points.push_back ({ static_cast<double> (framesAdded) / sampleRate, lufs });

            nextReading += interval;
        }
    }
}
