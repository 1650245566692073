/*
 * Runs the renderer as a child process and gives the tests independent ways to judge its files.
 * Arguments go through runRenderer to spawnRenderer, and the child's output returns through a pipe
 * that is read until it closes or the time is up. Audio files are written and decoded with
 * libsndfile, while processInProcess runs the plug-in's processor directly for the expected
 * samples. The same Settings text can go to the processor or, as --set arguments, to the program.
 * Failures in running, reading or comparing come back as values: exit code -1, an AudioFile
 * without channels, or an infinite difference.
 */
#include "RenderTestSupport.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

ProgramRun runRenderer (const juce::StringArray& arguments, int timeoutMs)
{
    std::vector<std::string> words;

    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    return runRenderer (words, timeoutMs);
}

pid_t spawnRenderer (const std::vector<std::string>& arguments, const posix_spawn_file_actions_t& actions)
{
    // The program's path comes first, as argv[0]. The argv pointers refer into these strings, so
    // the vector must not change once they are taken.
    std::vector<std::string> words { CORVANE_RENDER_PROGRAM };
    words.insert (words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    pid_t child = -1;
    // posix_spawn returns an error number instead of setting errno, and zero means the child was
    // started.
    return posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 ? child : -1;
}

ProgramRun runRenderer (const std::vector<std::string>& arguments, int timeoutMs, const std::string& workingFolder)
{
    ProgramRun run;
    int pipeEnds[2];

    // Close-on-exec keeps both original ends out of the renderer. The copies made by dup2 below
    // lose that flag, so the child holds the pipe only as stdout and stderr.
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);

    if (! workingFolder.empty())
        posix_spawn_file_actions_addchdir_np (&actions, workingFolder.c_str());

    const auto child = spawnRenderer (arguments, actions);
    const auto started = child != -1;
    // The parent's write end has to be closed before reading starts. While it stays open, read
    // would never report the end of the output, even after the child has exited.
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    // Read as it comes, so that no amount of output can stall the renderer, until it closes its end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (started)
    {
        // Computed anew on each pass, so the limit covers the whole run and not each wait for
        // output.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        pollfd readable { pipeEnds[0], POLLIN, 0 };

        if (left <= 0 || ::poll (&readable, 1, static_cast<int> (left)) <= 0)
        {
            ::kill (child, SIGKILL);
            run.timedOut = true;
            break;
        }

        char chunk[4096];
        const auto got = ::read (pipeEnds[0], chunk, sizeof (chunk));

        // Zero means that the last write end has closed. An interrupted read is no reason to stop:
        // it appends nothing below and the loop tries again.
        if (got == 0 || (got < 0 && errno != EINTR))
            break;

        run.rawOutput.append (chunk, static_cast<size_t> (std::max<ssize_t> (got, 0)));
    }

    ::close (pipeEnds[0]);
    int status = 0;

    // The wait also reaps the child. The exit code stays -1 when the program did not start, was
    // killed by a signal or ran out of time.
    if (started && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && ! run.timedOut)
        run.exitCode = WEXITSTATUS (status);

    run.output = juce::String::fromUTF8 (run.rawOutput.data(), static_cast<int> (run.rawOutput.size()));
    return run;
}

namespace
{
    // Returns libsndfile's container and sample type for the extension, in either case of letters,
    // or 0 for an extension it does not know.
    int soundFileFormat (const juce::File& file, int bits)
    {
        const auto extension = file.getFileExtension().toLowerCase();
        // A depth other than 8, 16 or 24 means float. The lossy formats below ignore this value,
        // so callers can pass 0 for them.
        const auto pcm = bits == 8 ? SF_FORMAT_PCM_S8 : bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;

        // WAV stores 8-bit samples unsigned, where the other containers here take them signed.
        if (extension == ".wav") return SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : pcm);
        if (extension == ".aif" || extension == ".aiff") return SF_FORMAT_AIFF | pcm;
        if (extension == ".flac") return SF_FORMAT_FLAC | pcm;
        if (extension == ".caf") return SF_FORMAT_CAF | pcm;
        if (extension == ".w64") return SF_FORMAT_W64 | pcm;
        if (extension == ".wavex") return SF_FORMAT_WAVEX | pcm; // a RIFF WAVE with WAVE_FORMAT_EXTENSIBLE
        if (extension == ".rf64") return SF_FORMAT_RF64 | pcm;
        if (extension == ".ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        if (extension == ".opus") return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        if (extension == ".mp3") return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        return 0;
    }

    // Orders the samples frame by frame, as libsndfile expects them: for stereo left 0, right 0,
    // left 1, right 1.
    std::vector<float> interleaved (const juce::AudioBuffer<float>& audio)
    {
        std::vector<float> values;

        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                values.push_back (audio.getSample (channel, i));

        return values;
    }

    // WAVEX and RF64 count as WAV, so tests can compare by family. CAF, W64 and the lossy formats
    // are "other".
    juce::String formatNameOf (int format)
    {
        switch (format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_WAV: case SF_FORMAT_WAVEX: case SF_FORMAT_RF64: return "WAV file";
            case SF_FORMAT_AIFF: return "AIFF file";
            case SF_FORMAT_FLAC: return "FLAC file";
            default: return "other";
        }
    }

    // Lossy formats have no stored depth and fall under 32 together with float, so an .ogg file
    // reports 32 bits while isFloat stays false.
    int bitsOf (int format)
    {
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: return 8;
            case SF_FORMAT_PCM_16: return 16;
            case SF_FORMAT_PCM_24: return 24;
            default: return 32;
        }
    }
}

void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    file.deleteFile();
    SF_INFO info {};
    info.samplerate = static_cast<int> (sampleRate);
    info.channels = audio.getNumChannels();
    info.format = soundFileFormat (file, bits);

    SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    // The assertion leaves only this function. A caller that depends on the file has to notice its
    // absence when reading it.
    ASSERT_NE (sound, nullptr) << file.getFileName() << ": " << sf_strerror (nullptr);

    const auto values = interleaved (audio);
    // Counts are in frames, not single values: 6000 stereo frames are 12000 floats.
    EXPECT_EQ (sf_writef_float (sound, values.data(), audio.getNumSamples()), audio.getNumSamples());
    EXPECT_EQ (sf_close (sound), 0);
}

AudioFile readAudioFile (const juce::File& file)
{
    AudioFile result;
    SF_INFO info {};
    SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

    if (sound == nullptr)
        return result;

    std::vector<float> values;
    std::vector<float> frame (static_cast<size_t> (info.channels));

    // Reads frame by frame until the decoder stops, so the length is what really decodes and not
    // what the header claims.
    while (sf_readf_float (sound, frame.data(), 1) == 1)
        values.insert (values.end(), frame.begin(), frame.end());

    sf_close (sound);

    const auto numFrames = static_cast<int> (values.size()) / info.channels;
    result.samples.setSize (info.channels, numFrames);

    for (int i = 0; i < numFrames; ++i)
        for (int channel = 0; channel < info.channels; ++channel)
            result.samples.setSample (channel, i, values[static_cast<size_t> (i * info.channels + channel)]);

    result.sampleRate = info.samplerate;
    result.bits = bitsOf (info.format);
    result.isFloat = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    result.formatName = formatNameOf (info.format);
    return result;
}

namespace
{
    // Each id must name an existing parameter, as the pointer is used at once. Pairs are applied
    // in order, so a later one for the same id wins. getValueForText returns the normalised value
    // that setValueNotifyingHost takes.
    void apply (HalvekAudioProcessor& processor, const Settings& settings)
    {
        for (const auto& [id, text] : settings)
        {
            auto* parameter = processor.valueTreeState.getParameter (id);
            parameter->setValueNotifyingHost (parameter->getValueForText (text));
        }
    }
}

juce::AudioBuffer<float> processInProcess (const Settings& settings, const juce::AudioBuffer<float>& input, double sampleRate)
{
    // prepareToPlay needs the largest block size before the latency is read, so this much is
    // reserved. The latency must not exceed it.
    constexpr int roomForLatency = 1024;
    const auto numChannels = input.getNumChannels();
    const auto length = input.getNumSamples();

    HalvekAudioProcessor processor;
    // Applied before prepareToPlay, so the latency read afterwards belongs to these settings.
    apply (processor, settings);

    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    processor.setBusesLayout ({ { channelSet }, { channelSet } });
    processor.prepareToPlay (sampleRate, length + roomForLatency);

    const auto latency = processor.getLatencySamples();
    // The silence at the end pushes the last input samples out of the processor. With 6000 samples
    // and a latency of 40, the block has 6040 and the result is samples 40 to 6039.
    juce::AudioBuffer<float> padded (numChannels, length + latency);
    padded.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        padded.copyFrom (channel, 0, input, channel, 0, length);

    juce::MidiBuffer noMidi;
    processor.processBlock (padded, noMidi);

    juce::AudioBuffer<float> aligned (numChannels, length);

    for (int channel = 0; channel < numChannels; ++channel)
        aligned.copyFrom (channel, 0, padded, channel, latency, length);

    return aligned;
}

juce::MemoryBlock stateWith (const Settings& settings)
{
    HalvekAudioProcessor processor;
    apply (processor, settings);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape count as infinitely different, so they fail any tolerance.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

juce::StringArray argumentsFor (const Settings& settings)
{
    juce::StringArray arguments;

    // Each setting becomes one word: output with "-3" gives --set=output=-3.
    for (const auto& [id, text] : settings)
        arguments.add ("--set=" + id + "=" + text);

    return arguments;
}
