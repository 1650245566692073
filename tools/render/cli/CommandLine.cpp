#include "cli/CommandLine.h"

#include "FactoryPresets.h"
#include "files/OutputFormat.h"
#include "terminal/Failures.h"
#include "files/RawNames.h"
#include "target/LoudnessTarget.h"

#include <cstdlib>
#include <utility>

namespace
{
    juce::File fileFromArgument (const juce::String& path)
    {
        return fileFromRawPath (rawBytesOf (path));
    }

    int parseBlockSize (const juce::String& text)
    {
        constexpr int largest = 65536;
        const auto isWholeNumber = text.isNotEmpty() && text.length() <= 6 && text.containsOnly ("0123456789");

        if (! isWholeNumber || text.getIntValue() < 1 || text.getIntValue() > largest)
            throw UsageError ("--block wants a whole number of samples from 1 to " + juce::String (largest) + ", not '" + text + "'");

        return text.getIntValue();
    }

    SampleFormat parseSampleFormat (const juce::String& text)
    {
        for (const auto& choice : bitsChoices)
            if (text == choice.text)
                return choice.format;

        throw UsageError ("--bits wants 16, 24 or 32f, not '" + text + "'");
    }

    int parseJobs (const juce::String& text)
    {
        const auto isWholeNumber = text.isNotEmpty() && text.length() <= 3 && text.containsOnly ("0123456789");

        if (! isWholeNumber || text.getIntValue() < 1 || text.getIntValue() > maxRenderJobs)
            throw UsageError ("-j wants a number of files to render at once, 1 to " + juce::String (maxRenderJobs)
                              + ", not '" + text + "'");

        return text.getIntValue();
    }

    // A level with or without its unit: "-1" or "-1 dBTP"; nullopt unless it is a number in the range.
    std::optional<double> parseLevel (const juce::String& text, const char* unit, double lowest, double highest)
    {
        const auto number = text.trim().upToLastOccurrenceOf (unit, false, false).trim().toStdString();
        char* end = nullptr;
        const auto value = number.size() <= 12 ? std::strtod (number.c_str(), &end) : 0.0;

        if (number.empty() || end != number.c_str() + number.size() || ! (value >= lowest && value <= highest))
            return {};

        return value;
    }

    juce::String parsePreset (const juce::String& name, const std::optional<juce::String>& earlier)
    {
        if (earlier)
            throw UsageError ("--preset is given twice ('" + *earlier + "' and '" + name + "'); one preset, then --set to change it");

        if (findFactoryPreset (name) == nullptr)
            throw UsageError ("--preset: " + unknownPresetMessage (name));

        return name;
    }

    double parseCeiling (const juce::String& text)
    {
        constexpr double lowest = -60.0, highest = 6.0;

        if (const auto value = parseLevel (text, "dBTP", lowest, highest))
            return *value;

        throw UsageError ("--ceiling wants a true peak from " + juce::String (lowest, 0) + " to +" + juce::String (highest, 0)
                          + " dBTP, not '" + text + "'");
    }

    double parseTargetLoudness (const juce::String& text)
    {
        if (const auto value = parseLevel (text, "LUFS", LoudnessTarget::lowestLufs, LoudnessTarget::highestLufs))
            return *value;

        throw UsageError ("--target-loudness wants an integrated loudness from " + juce::String (LoudnessTarget::lowestLufs, 0)
                          + " to " + juce::String (LoudnessTarget::highestLufs, 0) + " LUFS, not '" + text + "'");
    }

    std::pair<juce::String, juce::String> parseSetting (const juce::String& text)
    {
        const auto equals = text.indexOfChar ('=');

        if (equals <= 0)
            throw UsageError ("--set wants ID=VALUE (for example drive=6 or color=R), not '" + text + "'");

        return { text.substring (0, equals), text.substring (equals + 1) };
    }

    // Walks the arguments; an option's value may follow it or be attached with '=' (--block=256).
    // The first "--" ends the options: what follows are operands, whatever they look like.
    struct ArgumentReader
    {
        const juce::StringArray& arguments;
        int index;
        bool optionsEnded = false;

        bool atEnd() const { return index >= arguments.size(); }

        juce::String next() { return arguments[index++]; }

        // True for the "--" that ends the options, which is no argument of its own.
        bool endsOptions (const juce::String& argument)
        {
            return argument == "--" && ! std::exchange (optionsEnded, true);
        }

        bool isOption (const juce::String& argument) const
        {
            return ! optionsEnded && argument.startsWith ("-") && argument != "-";
        }

        juce::String valueOf (const juce::String& option)
        {
            if (option.containsChar ('='))
                return option.fromFirstOccurrenceOf ("=", false, false);

            if (atEnd())
                throw UsageError (option + " needs a value");

            return next();
        }
    };

    juce::String optionName (const juce::String& argument)
    {
        return argument.upToFirstOccurrenceOf ("=", false, false);
    }

    PlotOptions parsePlot (ArgumentReader& reader)
    {
        PlotOptions plot;
        bool haveDirectory = false;

        while (! reader.atEnd())
        {
            const auto argument = reader.next();

            if (reader.endsOptions (argument))
                continue;

            if (! reader.isOption (argument) || optionName (argument) != "--out")
                throw UsageError ("plot does not take '" + argument + "'");

            plot.directory = fileFromArgument (reader.valueOf (argument));
            haveDirectory = true;
        }

        if (! haveDirectory)
            throw UsageError ("plot needs --out DIR");

        return plot;
    }

    DemoLoopOptions parseDemoLoop (ArgumentReader& reader)
    {
        DemoLoopOptions demoLoop;
        juce::StringArray files;

        while (! reader.atEnd())
        {
            const auto argument = reader.next();

            if (reader.endsOptions (argument))
                continue;

            if (reader.isOption (argument) && argument == "--force")
                demoLoop.force = true;
            else if (reader.isOption (argument))
                throw UsageError ("demo-loop does not take '" + argument + "'");
            else
                files.add (argument);
        }

        if (files.size() != 1)
            throw UsageError ("demo-loop needs one output file");

        demoLoop.output = fileFromArgument (files[0]);
        return demoLoop;
    }

    // What the command line gives; which of it applies is judged once all is read.
    struct RenderArguments
    {
        RenderOptions render;
        RunRecordOptions records;
        std::optional<juce::File> delta;
        bool force = false;
        juce::StringArray files;
        std::optional<juce::File> outputDirectory, manifest;
        std::optional<int> jobs;
        std::optional<Shard> shard;
        bool skipExisting = false;
        bool ceilingGiven = false;
    };

    void parseRenderOption (ArgumentReader& reader, const juce::String& argument, RenderArguments& given)
    {
        const auto name = optionName (argument);
        auto& render = given.render;
        auto& settings = render.settings;

        if (argument == "--force")
            given.force = true;
        else if (argument == "--match-loudness")
            render.matchLoudness = true;
        else if (name == "--target-loudness")
            render.targetLufs = parseTargetLoudness (reader.valueOf (argument));
        else if (name == "--delta")
            given.delta = fileFromArgument (reader.valueOf (argument));
        else if (name == "--ceiling")
        {
            render.ceilingDbtp = parseCeiling (reader.valueOf (argument));
            given.ceilingGiven = true;
        }
        else if (name == "--report")
            given.records.report = fileFromArgument (reader.valueOf (argument));
        else if (name == "--out-dir")
            given.outputDirectory = fileFromArgument (reader.valueOf (argument));
        else if (name == "--manifest")
            given.manifest = fileFromArgument (reader.valueOf (argument));
        else if (name == "--shard")
            given.shard = parseShard (reader.valueOf (argument));
        else if (argument == "--skip-existing")
            given.skipExisting = true;
        else if (name == "-j" || name == "--jobs")
            given.jobs = parseJobs (reader.valueOf (argument));
        else if (name == "--set")
            settings.values.push_back (parseSetting (reader.valueOf (argument)));
        else if (name == "--preset")
            settings.preset = parsePreset (reader.valueOf (argument), settings.preset);
        else if (name == "--state")
            settings.stateFile = fileFromArgument (reader.valueOf (argument));
        else if (name == "--save-state")
            given.records.stateToSave = fileFromArgument (reader.valueOf (argument));
        else if (name == "--block")
            render.blockSize = parseBlockSize (reader.valueOf (argument));
        else if (name == "--bits")
            render.sampleFormat = parseSampleFormat (reader.valueOf (argument));
        else
            throw UsageError ("unknown option '" + argument + "'");
    }

    BatchRunOptions parseBatch (const RenderArguments& given)
    {
        BatchRunOptions options { given.render, given.records, {}, given.force };
        auto& batch = options.batch;

        if (given.manifest)
        {
            if (given.outputDirectory || ! given.files.isEmpty())
                throw UsageError ("--manifest names every input and output; drop " + (given.outputDirectory ? juce::String ("--out-dir") : "'" + given.files[0] + "'"));

            batch.manifest = given.manifest;
        }
        else if (given.files.isEmpty())
            throw UsageError ("--out-dir needs at least one input file or folder");
        else
            batch.outputDirectory = *given.outputDirectory;

        for (const auto& file : given.files)
            batch.inputs.push_back (fileFromArgument (file));

        batch.jobs = given.jobs.value_or (0);
        batch.shard = given.shard.value_or (Shard {});
        batch.skipExisting = given.skipExisting;
        return options;
    }

    juce::File outputDirectoryFrom (const std::optional<juce::File>& directory, const char* command)
    {
        if (! directory)
            throw UsageError (juce::String (command) + " needs --out DIR");

        return *directory;
    }

    SweepOptions parseSweep (ArgumentReader& reader)
    {
        // The render options that apply to every setting of the grid alike.
        const juce::StringArray fixedOptions { "--set", "--state", "--preset", "--match-loudness", "--ceiling", "-j", "--jobs", "--block", "--bits", "--force" };

        SweepOptions sweep;
        RenderArguments given;
        std::optional<juce::File> directory;

        while (! reader.atEnd())
        {
            const auto argument = reader.next();
            const auto name = optionName (argument);

            if (reader.endsOptions (argument))
                continue;

            if (! reader.isOption (argument))
                given.files.add (argument);
            else if (name == "--vary")
                sweep.varied.add (reader.valueOf (argument));
            else if (name == "--out")
                directory = fileFromArgument (reader.valueOf (argument));
            else if (argument == "--keep-audio")
                sweep.keepAudio = true;
            else if (fixedOptions.contains (name))
                parseRenderOption (reader, argument, given);
            else
                throw UsageError ("sweep does not take '" + argument + "'");
        }

        if (given.files.size() != 1)
            throw UsageError ("sweep renders one input file, not " + juce::String (given.files.size()));

        if (sweep.varied.isEmpty())
            throw UsageError ("sweep needs at least one --vary ID=FROM:TO:STEP or --vary ID=V1,V2,...");

        if (given.ceilingGiven && ! given.render.matchLoudness)
            throw UsageError ("--ceiling is the true peak --match-loudness warns over; add --match-loudness");

        sweep.render = given.render;
        sweep.input = fileFromArgument (given.files[0]);
        sweep.outputDirectory = outputDirectoryFrom (directory, "sweep");
        sweep.jobs = given.jobs.value_or (0);
        sweep.force = given.force;
        return sweep;
    }

    CompareOptions parseCompare (ArgumentReader& reader)
    {
        juce::StringArray files;
        std::optional<juce::File> directory;
        bool force = false;

        while (! reader.atEnd())
        {
            const auto argument = reader.next();

            if (reader.endsOptions (argument))
                continue;

            if (! reader.isOption (argument))
                files.add (argument);
            else if (optionName (argument) == "--out")
                directory = fileFromArgument (reader.valueOf (argument));
            else if (argument == "--force")
                force = true;
            else
                throw UsageError ("compare does not take '" + argument + "'");
        }

        if (files.size() != 2)
            throw UsageError ("compare needs two audio files, A and B");

        return { fileFromArgument (files[0]), fileFromArgument (files[1]), outputDirectoryFrom (directory, "compare"), force };
    }

    // A single render, or a batch when the line names a folder to render into or a manifest.
    Invocation parseRender (ArgumentReader& reader)
    {
        RenderArguments given;
        auto& render = given.render;

        while (! reader.atEnd())
        {
            const auto argument = reader.next();

            if (reader.endsOptions (argument))
                continue;

            if (reader.isOption (argument))
                parseRenderOption (reader, argument, given);
            else
                given.files.add (argument);
        }

        if (render.matchLoudness && render.targetLufs)
            throw UsageError ("--match-loudness and --target-loudness both set the output's level; choose one");

        if (given.ceilingGiven && ! render.matchLoudness && ! render.targetLufs)
            throw UsageError ("--ceiling is the true peak --match-loudness or --target-loudness warns over; add --match-loudness or --target-loudness");

        // Delivery's common ceiling, where a loudness target is usually a delivery.
        if (render.targetLufs && ! given.ceilingGiven)
            render.ceilingDbtp = -1.0;

        if (given.outputDirectory || given.manifest)
        {
            if (given.delta)
                throw UsageError ("--delta is written for one render; leave out --out-dir");

            if (render.targetLufs && given.records.stateToSave)
                throw UsageError ("with --target-loudness each file of a batch gets its own Output; --report has them, --save-state cannot");

            return parseBatch (given);
        }

        if (given.jobs)
            throw UsageError ("-j sets how many files of a batch render at once; add --out-dir DIR");

        if (given.shard || given.skipExisting)
            throw UsageError (juce::String (given.shard ? "--shard" : "--skip-existing") + " works on a batch; add --manifest FILE or --out-dir DIR");

        const auto& files = given.files;

        if (files.size() != 2)
            throw UsageError (files.isEmpty() ? "missing the input and output files"
                                              : files.size() == 1 ? "missing the output file"
                                                                  : "too many files: '" + files[2] + "' (for several inputs, add --out-dir DIR)");

        return SingleRenderOptions { render, { fileFromArgument (files[0]), fileFromArgument (files[1]), given.delta }, given.records, given.force };
    }
}

Invocation parseCommandLine (const juce::StringArray& arguments)
{
    // Asking for help wins over any other fault of the line, but only among the options.
    juce::StringArray options;

    for (const auto& argument : arguments)
    {
        if (argument == "--")
            break;

        options.add (argument);
    }

    if (options.contains ("--help") || options.contains ("-h"))
        return HelpRequest {};

    if (options.contains ("--version"))
        return VersionRequest {};

    ArgumentReader afterCommand { arguments, 1 };

    if (arguments[0] == "plot")
        return parsePlot (afterCommand);

    if (arguments[0] == "presets")
    {
        if (arguments.size() > 1)
            throw UsageError ("presets does not take '" + arguments[1] + "'");

        return PresetListRequest {};
    }

    if (arguments[0] == "demo-loop")
        return parseDemoLoop (afterCommand);

    if (arguments[0] == "sweep")
        return parseSweep (afterCommand);

    if (arguments[0] == "compare")
        return parseCompare (afterCommand);

    ArgumentReader reader { arguments, 0 };
    return parseRender (reader);
}

juce::String usageText()
{
    return R"(Usage:
  corvane-render IN OUT [options]     run the Corvane Mastering Tape Saturator over a file
  corvane-render IN... --out-dir DIR [options]
                                      render several files, or every audio file of a folder IN,
                                      into DIR under their own names and formats
  corvane-render --manifest FILE [options]
                                      render the jobs of a manifest, each with its own settings
  corvane-render sweep IN --vary ID=FROM:TO:STEP|ID=V1,V2,... --out DIR [options]
                                      render IN with every combination of the varied values
  corvane-render compare A B --out DIR
                                      draw A and B side by side: spectrum, loudness, figures
  corvane-render plot --out DIR       draw PNG plots: transfer curve, harmonics, colours, loudness
  corvane-render presets             list the factory presets: name, purpose and what each does to the
                                      demo loop's loudness, true peak and PLR, and its THD at 1 kHz
  corvane-render demo-loop OUT        synthesise the demo clip (demo/loop.flac) [--force]
  corvane-render --help | --version

IN is a mono or stereo WAV, RF64, W64, AIFF, AIFC, FLAC or CAF file (read with libsndfile), Ogg
Vorbis (libvorbisfile), Opus (libopusfile) or MP3 or MP2 (libmpg123), told by its first bytes after
any ID3v2 tags (other containers are refused by name), at 8 to 768 kHz, without NaN, infinite or
absurdly large float samples. Its length is what decodes, whatever its header says; a lossy file
decodes as those libraries decode it (chained Ogg streams too, if rate and channels stay). OUT is a WAV,
AIFF or FLAC file picked by its extension (.wav, .aif, .aiff, .aifc, .flac); a WAV over 4 GB is
written as RF64. The output keeps the input's sample rate, channels and length: the oversampler's
latency is removed. IN, the --state file and an OUT that exists must be regular files (or links to one).
Options may come before, between or after the files; after -- every argument is a file, even one
named like an option. File names are bytes: one that is not UTF-8 is read, written and printed as
it is, and --report writes each such byte as \udcXX (Python's surrogateescape).

The summary line gives, for input and output, the integrated loudness (LUFS), loudness range (LU),
true peak (dBTP) and sample peak (dBFS) by EBU R128; a figure that silence or a file shorter than
400 ms does not have reads "unmeasurable".

Options:
  --set ID=VALUE     set a parameter, as you would type it into the host (repeatable):
                     --set drive="6 dB" --set color=R --set oversample=4x
  --state FILE       load a saved plug-in state (at most 1 MiB) first (--set values override it)
  --preset NAME      then apply a factory preset (see corvane-render presets; --set values override
                     it); it sets every parameter but Oversample, which keeps its value
  --save-state FILE  also write the state used, as the plug-in saves it
  --block N          samples per processing block, 1 to 65536 (default 512). Only color=N with
                     oversample=OFF gives the same bits at every block size: JUCE's filters and
                     oversampler zero memories within 1e-8 of zero at each block's end, so another
                     block size moves some samples, on pink noise by up to 8e-4 (-62 dBFS) with
                     color=R and 2.4e-7 with the others, at output 0 dB (it grows with output)
  --bits B           16, 24 or 32f (32-bit float, WAV only); default: the input's bit depth, or
                     32f for inputs of more than 24 bits, float and lossy ones
  --match-loudness   scale the output (in floating point, before rounding to its bit depth) so that
                     its integrated loudness equals the input's; it is never limited
  --target-loudness LUFS
                     set the plug-in's Output (in its 0.01 dB steps) so that the output's integrated
                     loudness lands within 0.05 LU of LUFS, -60 to 0; the summary, --report and
                     --save-state give that Output. A target beyond Output's -24 to +24 dB is refused
  --ceiling DBTP     with --match-loudness or --target-loudness, warn when the output's true peak
                     exceeds DBTP, -60 to +6 (default 0, or -1 with a target); the file is written
                     all the same
  --delta FILE       also write the output minus the input, aligned, as a 32-bit float WAV: what the
                     saturator adds (after --match-loudness or the target). Input + delta is the
                     output exactly for 16- and 24-bit outputs, to the delta's last bit for float
  --report FILE      also write the figures, the settings, the latency removed and the render time
                     as JSON
  --force            replace OUT (and the --save-state and --report files) if it exists

Batch (--out-dir DIR, which must exist):
  -j N, --jobs N     render N files at once, 1 to 64 (default: one per core)
  A folder given as IN contributes its audio files (not those of its subfolders). Two inputs with the
  same name are refused before anything renders. A file that fails is named with its reason and the
  others go on; the exit status is then 1. --report writes one report for the whole batch.

Catalogues (--manifest FILE, a batch whose jobs each name their output and settings):
  The manifest has one job a line, tab-separated: input, output, then ID=VALUE settings that
  override --set; preset=NAME (once a line) applies a factory preset before the line's other
  settings. Lines starting with # and blank lines are ignored; relative paths are relative
  to the manifest's folder. At most 16 MiB, 100000 lines and 16384 bytes a line of UTF-8 text.
  Every line is checked before anything renders; a bad line is named with its number (exit 2).
  --shard K/N        render only shard K of N (1 <= K <= N): job i, counted from 1, is in shard
                     ((i - 1) mod N) + 1, so N processes render every job once (also with --out-dir)
  --skip-existing    leave a job whose output exists alone: outputs appear only whole, so running
                     a stopped run again resumes it (--force then replaces only --report and
                     --save-state). GNU parallel and Slurm: docs/catalogue.md in the source.

Sweep (--out DIR, which must exist):
  --vary ID=FROM:TO:STEP, --vary ID=V1,V2,...
                     a parameter's values (a range whose step lands on TO, or a list; modes by name);
                     repeatable: every combination is rendered, at most 256, the first --vary
                     outermost. --set, --state, --preset, --bits, --block, --match-loudness and --ceiling apply
                     to all; -j N renders N at once (default: one per core); --force replaces
  --keep-audio       also write each render into DIR, named by its varied settings
  Writes DIR/sweep.json and DIR/sweep.tsv (the figures of each render and their change against the
  input) and DIR/sweep.png (the figures against the first varied parameter, a line per value of
  the others). If any render fails, none of these files is written.

Compare (--out DIR, which must exist; --force replaces):
  Writes DIR/compare.png: the long-term average spectrum of A and B (1/6-octave smoothed) and their
  difference, their short-term loudness (3 s windows) over time and their figures. A and B must have
  the same sample rate and channels.

Exit status: 0 on success, 1 when a file cannot be read, rendered or written, 2 for a wrong command line,
130 or 143 when stopped by SIGINT or SIGTERM (temporary files are removed).
)";
}
