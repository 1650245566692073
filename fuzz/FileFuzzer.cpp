// Feeds arbitrary bytes to the renderer's whole file path. The first byte picks the settings and
// the output format; the rest is written to a file that renderFile opens, decodes (libsndfile for
// PCM and FLAC, libvorbisfile, libopusfile or libmpg123 for lossy audio), renders and writes, as
// corvane-render does. A refused file must leave no output; a rendered one must hold exactly the
// frames that decode from the input, every one finite: counted here with libsndfile itself, or with
// the decoders' own wrappers for lossy audio (the corpus tests hold those to the libraries).
// Either way no temporary file may be left behind. Containers the renderer refuses by their first
// bytes are offered to it alone: libsndfile's parsers of some of those never return or leak.
//
// scripts/fuzz.sh runs the kept inputs once more with ASan filling every new heap block with 0x55:
// a lossy decoder answering with memory it never wrote then gives samples with that bit pattern,
// and a render of such a file fails here.

#include "decoders/CompressedAudio.h"
#include "files/AudioInput.h"
#include "terminal/Failures.h"
#include "files/InputContainer.h"
#include "Parameters.h"
#include "render/RenderCommand.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // A few kB of FLAC can decode to minutes of audio; longer inputs are left out to keep runs fast.
    constexpr juce::int64 largestRender = 1 << 16;

    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "file fuzzer: %s\n", what);
            std::abort();
        }
    }

    // Removed when the fuzzer ends normally (libFuzzer exits after -max_total_time).
    struct WorkFolder
    {
        WorkFolder() { folder.createDirectory(); }
        ~WorkFolder() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::createTempFile ("corvane-file-fuzzer");
    };

    const juce::File& workFolder()
    {
        static const WorkFolder work;
        return work.folder;
    }

    struct Decoded
    {
        juce::int64 frames = -1; // -1: the file cannot be opened, or fails on the way
        bool finite = true;
        bool heapFill = false;   // a lossy decoder gave a sample of 0x55555555: memory it never wrote
    };

    bool isHeapFill (float sample)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        return bits == 0x55555555u;
    }

    template <typename Decode>
    Decoded count (int numChannels, bool lossy, Decode&& decodeSome)
    {
        Decoded result;
        constexpr auto chunk = AudioInput::framesPerDecode;
        std::vector<float> block (static_cast<size_t> (chunk * numChannels));
        juce::int64 frames = 0;

        for (juce::int64 got; (got = decodeSome (block.data(), chunk)) > 0 && frames <= largestRender;)
        {
            for (size_t i = 0; i < static_cast<size_t> (got * numChannels); ++i)
            {
                result.finite = result.finite && std::isfinite (block[i]);
                result.heapFill = result.heapFill || (lossy && isHeapFill (block[i]));
            }

            frames += got;
        }

        result.frames = frames;
        return result;
    }

    Decoded decodeWithLibsndfile (const juce::File& file)
    {
        SF_INFO info {};
        SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

        if (sound == nullptr)
            return {};

        auto result = count (info.channels, false, [sound] (float* block, int frames) { return sf_readf_float (sound, block, frames); });

        if (sf_error (sound) != SF_ERR_NO_ERROR)
            result.frames = -1;

        sf_close (sound);
        return result;
    }

    // Read independently of AudioInput, frame count and finiteness only, asking for as many frames
    // at a time as the renderer does.
    Decoded decode (const juce::File& file)
    {
        FileDescriptor descriptor;
        IdentifiedInput identified {};

        try
        {
            descriptor = openRegularFile (file, {});
            identified = identifyContainer (descriptor.get(), file);
        }
        catch (const RenderFailure&)
        {
            return {}; // an empty input is no file at all
        }

        InputBytes bytes (descriptor.get(), identified.audioStart);

        if (identified.container == InputContainer::oggVorbis || identified.container == InputContainer::oggOpus
            || identified.container == InputContainer::mpeg)
        {
            try
            {
                const auto audio = identified.container == InputContainer::oggVorbis ? openVorbis (bytes)
                                 : identified.container == InputContainer::oggOpus   ? openOpus (bytes)
                                                                                      : openMpeg (bytes);
                return count (audio->getNumChannels(), true, [&audio] (float* block, int frames) { return audio->decode (block, frames); });
            }
            catch (const DecodeError&)
            {
                return {};
            }
        }

        if (identified.audioStart == 0)
            return decodeWithLibsndfile (file);

        // libsndfile skips one ID3v2 tag at most: it is handed the container alone.
        juce::MemoryBlock container;
        file.loadFileAsData (container);
        const auto untagged = workFolder().getChildFile ("untagged");
        untagged.replaceWithData (static_cast<const char*> (container.getData()) + identified.audioStart,
                                  container.getSize() - static_cast<size_t> (identified.audioStart));
        const auto result = decodeWithLibsndfile (untagged);
        untagged.deleteFile();
        return result;
    }

    SingleRenderOptions optionsFor (std::uint8_t choice, const juce::File& input)
    {
        static const char* const outputs[] { "out.wav", "out.aiff", "out.flac" };
        const auto& oversampling = parameterFacts (oversampleID).choiceNames;
        const auto& colours = parameterFacts (colorID).choiceNames;

        SingleRenderOptions options;
        options.files.input = input;
        options.files.output = workFolder().getChildFile (outputs[choice % 3]);
        options.render.settings.values = { { oversampleID, oversampling[(choice / 3) % 5] }, { colorID, colours[(choice / 15) % 4] },
                                           { driveID, "12" } };
        options.render.blockSize = (choice & 0x80) != 0 ? 61 : 512;

        // AIFF and FLAC take no float: half the time the depth is given, as a user would have to.
        if ((choice & 0x40) != 0 && choice % 3 != 0)
            options.render.sampleFormat = SampleFormat { 24, false };

        return options;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return -1;

    const auto input = workFolder().getChildFile ("input");
    input.replaceWithData (data + 1, size - 1);

    const auto expected = decode (input);

    if (expected.frames > largestRender)
        return -1;

    const auto options = optionsFor (data[0], input);

    try
    {
        const auto rendered = renderFile (options.render, options.files, options.force, checkSettings (options.render.settings),
                                          [] (double) {});
        rendered.pendingOutput->commit();
        require (expected.frames > 0 && expected.finite, "a file that does not decode cleanly was rendered");
        require (rendered.report.length == expected.frames, "the reported length is not what decodes");
        require (! expected.heapFill, "a file whose decoder gives memory it never wrote was rendered");

        const auto written = decode (options.files.output);
        require (written.frames == expected.frames, "the output does not hold the frames that decode");
        require (written.finite, "the output holds a NaN or infinite sample");
    }
    catch (const RenderFailure&)
    {
        require (! options.files.output.exists(), "a refused file left an output");
    }

    // An empty input is no file at all: JUCE deletes a file replaced with nothing.
    const auto expectedFiles = (input.exists() ? 1 : 0) + (options.files.output.exists() ? 1 : 0);
    require (workFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == expectedFiles,
             "a temporary file was left behind");
    options.files.output.deleteFile();
    return 0;
}
