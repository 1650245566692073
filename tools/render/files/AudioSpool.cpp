/*
 * Audio goes to disk through append, interleaved a chunk at a time, and comes back through replay,
 * which spreads the same chunks into separate channels for its callback. append writes at the
 * descriptor's own offset, while replay uses pread at offsets it works out, so a replay can be
 * repeated or followed by more appends. framesAppended links the two: append raises it and replay
 * stops at it. Both fill the same interleaved buffer, so they must not run at once on different
 * threads.
 */
#include "files/AudioSpool.h"

#include "terminal/Failures.h"
#include "files/RawNames.h"
#include "files/SignalCleanup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr int framesPerChunk = 4096;

    using Samples = juce::AudioData::Format<juce::AudioData::Float32, juce::AudioData::NativeEndian>;

    // Reads errno, so it has to be called before anything else can change it.
    juce::String spoolFailure (const juce::File& folder, const juce::String& what)
    {
        return "cannot " + what + " the scratch file in " + folder.getFullPathName() + ": "
               + juce::String (std::strerror (errno)).toLowerCase();
    }
}

FileDescriptor createScratchFile (const juce::File& folder)
{
    // mkostemp overwrites the six X's in place, so the pattern must be writable; afterwards it
    // holds the real name, which unlink needs.
    auto pattern = rawPath (folder.getChildFile (".corvane-XXXXXX"));
    // Constructed before the file has a name and destroyed after the unlink, so it spans the whole
    // time the name exists.
    const SignalCleanup::Deferral untilUnlinked;
    FileDescriptor descriptor (::mkostemp (pattern.data(), O_CLOEXEC));

    if (descriptor.get() < 0)
        throw RenderFailure (spoolFailure (folder, "create"));

    ::unlink (pattern.c_str());
    return descriptor;
}

// channels must be 1 or 2: append and replay keep their channel pointers in arrays of two.
// descriptor is initialised from the member folder, which therefore has to stay declared before
// it.
AudioSpool::AudioSpool (const juce::File& folderToUse, int channels)
    : folder (folderToUse),
      descriptor (createScratchFile (folder)),
      numChannels (channels),
      interleaved (static_cast<size_t> (framesPerChunk * channels))
{
}

void AudioSpool::append (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
{
    for (int done = 0; done < numSamples; done += framesPerChunk)
    {
        // 10000 frames go out as 4096, 4096 and 1808.
        const auto frames = juce::jmin (framesPerChunk, numSamples - done);
        const float* channels[2] {};

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel] = audio.getReadPointer (channel, startSample + done);

        juce::AudioData::interleaveSamples (juce::AudioData::NonInterleavedSource<Samples> { channels, numChannels },
                                            juce::AudioData::InterleavedDest<Samples> { interleaved.data(), numChannels },
                                            frames);

        const auto bytes = static_cast<size_t> (frames * numChannels) * sizeof (float);

        // write may take fewer bytes than it is offered, so each turn resumes at the first
        // unwritten byte. An interrupted call returns -1, which jmax counts as 0 bytes, and is
        // tried again.
        for (size_t written = 0; written < bytes;)
        {
            const auto result = ::write (descriptor.get(), reinterpret_cast<const char*> (interleaved.data()) + written, bytes - written);

            if (result < 0 && errno != EINTR)
                throw RenderFailure (spoolFailure (folder, "write"));

            written += static_cast<size_t> (juce::jmax<ssize_t> (result, 0));
        }

        framesAppended += frames;
    }
}

void AudioSpool::replay (const std::function<void (juce::AudioBuffer<float>&, int)>& consume)
{
    juce::AudioBuffer<float> block (numChannels, framesPerChunk);
    juce::int64 position = 0;

    while (position < framesAppended)
    {
        const auto frames = static_cast<int> (juce::jmin<juce::int64> (framesPerChunk, framesAppended - position));
        const auto bytes = static_cast<size_t> (frames * numChannels) * sizeof (float);
        // Multiplied in 64 bits, so long renders do not overflow an int. In stereo, frame 4096
        // lies at byte 4096 * 2 * 4 = 32768.
        const auto offset = static_cast<off_t> (position * numChannels * static_cast<juce::int64> (sizeof (float)));

        if (::pread (descriptor.get(), interleaved.data(), bytes, offset) != static_cast<ssize_t> (bytes))
            throw RenderFailure (spoolFailure (folder, "read back"));

        float* channels[2] {};

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel] = block.getWritePointer (channel);

        juce::AudioData::deinterleaveSamples (juce::AudioData::InterleavedSource<Samples> { interleaved.data(), numChannels },
                                              juce::AudioData::NonInterleavedDest<Samples> { channels, numChannels },
                                              frames);
        // The block is 4096 frames long even for a short last chunk; what lies past frames is not
        // part of the audio.
        consume (block, frames);
        position += frames;
    }
}
