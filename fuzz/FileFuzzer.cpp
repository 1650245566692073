// Feeds arbitrary bytes to the renderer's whole file path. The first byte picks the settings and
// the output format; the rest is written to a file that renderFile opens through libsndfile,
// renders and writes, as corvane-render does. A refused file must leave no output; a rendered one
// must hold exactly the frames that libsndfile decodes from the input, every one finite. Either
// way no temporary file may be left behind. Files the renderer refuses before libsndfile sees them
// (containers it does not read, damaged Ogg pages) are offered to it alone: libsndfile's parsers of
// some of those never return or leak.
//
// scripts/fuzz.sh runs the kept inputs once more with ASan filling every new heap block with 0x55:
// a lossy decoder answering with memory it never wrote then gives samples with that bit pattern,
// and a render of such a file fails here.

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
        juce::int64 frames = -1; // -1: libsndfile cannot open the file or fails on the way
        bool finite = true;
        bool heapFill = false;   // a lossy decoder gave a sample of 0x55555555: memory it never wrote
    };

    bool isHeapFill (float sample)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        return bits == 0x55555555u;
    }

    bool reachesLibsndfile (const juce::File& file)
    {
        try
        {
            checkBeforeDecoding (openRegularFile (file, {}).get(), file);
            return true;
        }
        catch (const RenderFailure&)
        {
            return false;
        }
    }

    // Read independently of the renderer, frame count and finiteness only, asking libsndfile for
    // as many frames at a time as the renderer does.
    Decoded decode (const juce::File& file)
    {
        Decoded result;
        SF_INFO info {};
        SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

        if (sound == nullptr)
            return result;

        constexpr auto chunk = AudioInput::framesPerDecode;
        std::vector<float> block (static_cast<size_t> (chunk * info.channels));
        juce::int64 frames = 0;
        const auto subtype = info.format & SF_FORMAT_SUBMASK;
        const auto lossy = subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS || subtype == SF_FORMAT_MPEG_LAYER_II
                        || subtype == SF_FORMAT_MPEG_LAYER_III;

        for (sf_count_t got; (got = sf_readf_float (sound, block.data(), chunk)) > 0 && frames <= largestRender;)
        {
            for (size_t i = 0; i < static_cast<size_t> (got * info.channels); ++i)
            {
                result.finite = result.finite && std::isfinite (block[i]);
                result.heapFill = result.heapFill || (lossy && isHeapFill (block[i]));
            }

            frames += got;
        }

        if (sf_error (sound) == SF_ERR_NO_ERROR)
            result.frames = frames;

        sf_close (sound);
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

    const auto expected = reachesLibsndfile (input) ? decode (input) : Decoded {};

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
