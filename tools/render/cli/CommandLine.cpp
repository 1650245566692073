/*
 * Turns the argument list into one Invocation: a render, a batch, another command, or a request
 * for help, the version or the presets. parseCommandLine settles help and the command word, then
 * hands the rest to that command's parser, which draws arguments from an ArgumentReader and passes
 * values to small parsers that throw UsageError. Render and sweep share parseRenderOption, which
 * gathers what was given in RenderArguments. Options that exclude or need one another are judged
 * after the last argument, so their order on the line does not matter.
 */
#include "cli/CommandLine.h"

#include "FactoryPresets.h"
#include "audition/Excerpt.h"
#include "files/OutputFormat.h"
#include "terminal/Failures.h"
#include "files/RawNames.h"
#include "settings/TypedValues.h"
#include "target/LoudnessTarget.h"

#include <map>
#include <utility>

namespace
{
    // Paths on the command line all become files here, by way of their raw bytes, so every command
    // treats a name the same way.
    juce::File fileFromArgument (const juce::String& path)
    {
        return fileFromRawPath (rawBytesOf (path));
    }

    // Digits alone are allowed, so a sign, a space or a fraction is refused. The limit of six
    // characters keeps getIntValue from overflowing before the range is tested: 65537 gets that
    // far and fails there.
    int parseBlockSize (const juce::String& text)
    {
        constexpr int largest = 65536;
        const auto isWholeNumber = text.isNotEmpty() && text.length() <= 6 && text.containsOnly ("0123456789");

        if (! isWholeNumber || text.getIntValue() < 1 || text.getIntValue() > largest)
            throw UsageError ("--block wants a whole number of samples from 1 to " + juce::String (largest) + ", not '" + text + "'");

        return text.getIntValue();
    }

    // The text must equal one of the table's entries exactly, upper and lower case included.
    SampleFormat parseSampleFormat (const juce::String& text)
    {
        for (const auto& choice : bitsChoices)
            if (text == choice.text)
                return choice.format;

        throw UsageError ("--bits wants 16, 24 or 32f, not '" + text + "'");
    }

    // Never returns nullptr, which in RenderArguments means that no --format was given.
    const OutputFormat* parseFormat (const juce::String& text)
    {
        if (const auto* format = findOutputFormatNamed (text))
            return format;

        throw UsageError ("--format wants " + formatChoices() + ", not '" + text + "'");
    }

    // Three digits at most, so the number cannot overflow. 0 is refused here although BatchOptions
    // uses it for one job per core; that choice is made by leaving the option out.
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
        const auto value = numberWithUnit (text, unit);

        // Both ends of the range are allowed. Written as a negated test so that a NaN, for which
        // every comparison is false, is refused too.
        if (! value || ! (*value >= lowest && *value <= highest))
            return {};

        return value;
    }

    // Gives back the name and not the preset; whoever uses it looks it up again.
    juce::String parsePreset (const juce::String& name)
    {
        if (findFactoryPreset (name) == nullptr)
            throw UsageError ("--preset: " + unknownPresetMessage (name));

        return name;
    }

    // Takes "-1" and "-1 dBTP" alike as -1.0, while 7 lies above the highest value and is refused.
    double parseCeiling (const juce::String& text)
    {
        constexpr double lowest = -60.0, highest = 6.0;

        if (const auto value = parseLevel (text, "dBTP", lowest, highest))
            return *value;

        throw UsageError ("--ceiling wants a true peak from " + juce::String (lowest, 0) + " to +" + juce::String (highest, 0)
                          + " dBTP, not '" + text + "'");
    }

    // The bounds in the message are the ones tested, both taken from LoudnessTarget.
    double parseTargetLoudness (const juce::String& text)
    {
        if (const auto value = parseLevel (text, "LUFS", LoudnessTarget::lowestLufs, LoudnessTarget::highestLufs))
            return *value;

        throw UsageError ("--target-loudness wants an integrated loudness from " + juce::String (LoudnessTarget::lowestLufs, 0)
                          + " to " + juce::String (LoudnessTarget::highestLufs, 0) + " LUFS, not '" + text + "'");
    }

    // Splits at the first '=', so color=R gives "color" and "R", and a value may itself hold an
    // '='. An empty ID is refused, but neither the ID nor the value is looked up here.
    std::pair<juce::String, juce::String> parseSetting (const juce::String& text)
    {
        const auto equals = text.indexOfChar ('=');

        if (equals <= 0)
            throw UsageError ("--set wants ID=VALUE (for example drive=6 or color=R), not '" + text + "'");

        return { text.substring (0, equals), text.substring (equals + 1) };
    }

    // "--block=256" gives "--block"; an argument without '=' comes back whole.
    juce::String optionName (const juce::String& argument)
    {
        return argument.upToFirstOccurrenceOf ("=", false, false);
    }

    // Walks the arguments; an option's value may follow it or be attached with '=' (--block=256).
    // The first "--" ends the options: what follows are operands, whatever they look like. One rule
    // holds for every option and operand: a value is there and not empty, and an option that
    // takes one value is given once.
    struct ArgumentReader
    {
        // Only referred to, so the list has to outlive the reader.
        const juce::StringArray& arguments;
        // The next argument to read. It starts at 1 when the first argument named the command,
        // otherwise at 0.
        int index;
        bool optionsEnded = false;
        std::map<juce::String, juce::String> givenOnce; // the single-valued options read so far, with their values

        bool atEnd() const { return index >= arguments.size(); }

        // Callers test atEnd first; this moves on without looking.
        juce::String next() { return arguments[index++]; }

        // The next argument for a parser, passing over the "--" that ends the options; false at the end.
        bool nextArgument (juce::String& argument)
        {
            while (! atEnd())
            {
                // The call both stores the argument for the caller and tests it, so the "--" is
                // dropped here and never reaches a parser.
                if (endsOptions (argument = next()))
                    continue;

                if (argument.isEmpty())
                    throw UsageError ("an empty argument names no file");

                return true;
            }

            return false;
        }

        // True for the "--" that ends the options, which is no argument of its own.
        bool endsOptions (const juce::String& argument)
        {
            // The first "--" sets the flag and counts as the end of the options. At a second one
            // the exchange returns true, so the result is false and that "--" becomes an operand.
            // The flag is touched for no other argument.
            return argument == "--" && ! std::exchange (optionsEnded, true);
        }

        // A lone "-" is an operand, and so is anything after the "--", such as a file called
        // -x.wav.
        bool isOption (const juce::String& argument) const
        {
            return ! optionsEnded && argument.startsWith ("-") && argument != "-";
        }

        // The value of an option that takes one; hint says what to do instead of giving it twice.
        juce::String valueOf (const juce::String& option, const juce::String& hint = "give it once")
        {
            // The value is read before the repeat is looked for, so a second --block without a
            // value is reported as lacking one.
            const auto value = eachValueOf (option);
            // Both spellings share one entry, so "-j 2 --jobs 4" is refused as given twice.
            const auto name = optionName (option) == "-j" ? juce::String ("--jobs") : optionName (option);
            // emplace leaves an existing entry alone, so earlier still holds the first value for
            // the message.
            const auto [earlier, isFirst] = givenOnce.emplace (name, value);

            if (! isFirst)
                throw UsageError (name + " is given twice ('" + earlier->second + "' and '" + value + "'); " + hint);

            return value;
        }

        // The value of an option that may be given again (--set, --vary).
        juce::String eachValueOf (const juce::String& option)
        {
            const auto name = optionName (option);

            // Only the detached form can run out of arguments; "--block=" has an empty value,
            // which is refused further down.
            if (! option.containsChar ('=') && atEnd())
                throw UsageError (name + " needs a value");

            // Everything after the first '=' is the value, so "--set=drive=6" gives "drive=6". The
            // test below looks at detached values only: a single dash passes, which "--ceiling -1"
            // needs, and a value that starts with "--" can still be attached.
            const auto value = option.containsChar ('=') ? option.fromFirstOccurrenceOf ("=", false, false) : next();

            // No value starts with "--" (a file so named is ./--name): the value was left out.
            if (! option.containsChar ('=') && value.startsWith ("--"))
                throw UsageError (name + " needs a value before '" + value + "'");

            if (value.isEmpty())
                throw UsageError (name + " needs a value, not an empty one");

            return value;
        }
    };

    // Takes no operands: anything but --out is refused, whether it looks like an option or a file.
    PlotOptions parsePlot (ArgumentReader& reader)
    {
        PlotOptions plot;
        // Kept apart because a plain juce::File does not say whether it was ever given.
        bool haveDirectory = false;

        for (juce::String argument; reader.nextArgument (argument);)
        {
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

        for (juce::String argument; reader.nextArgument (argument);)
        {
            // The whole argument is compared, not its name, so "--force=yes" is refused and not
            // taken as the flag.
            if (reader.isOption (argument) && argument == "--force")
                demoLoop.force = true;
            else if (reader.isOption (argument))
                throw UsageError ("demo-loop does not take '" + argument + "'");
            else
                files.add (argument);
        }

        // Counted after the loop, so an unknown option is reported before a missing or surplus
        // file.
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
        // Used by a single render only; parseRender refuses it for a batch.
        std::optional<juce::File> delta;
        bool force = false;
        juce::StringArray files;
        std::optional<juce::File> outputDirectory, manifest;
        // Empty means not given, which a single render has to know in order to refuse -j.
        std::optional<int> jobs;
        // nullptr while --format has not been read.
        const OutputFormat* format = nullptr;
        std::optional<Shard> shard;
        bool skipExisting = false;
        // The ceiling in render cannot tell a given value from a default. This flag lets a ceiling
        // without a loudness option be refused, and keeps the default that comes with
        // --target-loudness from replacing a given one.
        bool ceilingGiven = false;
    };

    // Flags are matched against the whole argument and options with a value against the name, so
    // "--block=256" is taken while "--force=1" ends as an unknown option. It stores values without
    // judging how they combine. Only --set may be repeated, and its values keep their order; the
    // other options with a value go through valueOf, which refuses a second one.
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
            settings.values.push_back (parseSetting (reader.eachValueOf (argument)));
        else if (name == "--preset")
            settings.preset = parsePreset (reader.valueOf (argument, "one preset, then --set to change it"));
        else if (name == "--state")
            settings.stateFile = fileFromArgument (reader.valueOf (argument));
        else if (name == "--save-state")
            given.records.stateToSave = fileFromArgument (reader.valueOf (argument));
        else if (name == "--block")
            render.blockSize = parseBlockSize (reader.valueOf (argument));
        else if (name == "--bits")
            render.sampleFormat = parseSampleFormat (reader.valueOf (argument));
        else if (name == "--format")
            given.format = parseFormat (reader.valueOf (argument));
        else
            throw UsageError ("unknown option '" + argument + "'");
    }

    // Called only when a manifest or an output folder was given. Without a manifest the folder is
    // therefore there, and the last branch below may dereference it.
    BatchRunOptions parseBatch (const RenderArguments& given)
    {
        // The values follow the order of the members in BatchRunOptions: render, records, batch,
        // force.
        BatchRunOptions options { given.render, given.records, {}, given.force };
        auto& batch = options.batch;

        if (given.manifest)
        {
            // The message names one surplus item: the folder first, then the format, then the
            // first file. files[0] is reached only when the other two are absent, so the list has
            // an entry.
            if (given.outputDirectory || ! given.files.isEmpty() || given.format != nullptr)
                throw UsageError ("--manifest names every input and output; drop "
                                  + (given.outputDirectory ? juce::String ("--out-dir")
                                                           : given.format != nullptr ? juce::String ("--format: each output's extension names its format")
                                                                                     : "'" + given.files[0] + "'"));

            batch.manifest = given.manifest;
        }
        else if (given.files.isEmpty())
            throw UsageError ("--out-dir needs at least one input file or folder");
        else
            batch.outputDirectory = *given.outputDirectory;

        // Adds nothing for a manifest, which has been refused by now if any file was named beside
        // it.
        for (const auto& file : given.files)
            batch.inputs.push_back (fileFromArgument (file));

        // With --format every output has the same format, so a sample format it cannot hold is
        // refused for the whole batch at once. Without it the format depends on each file and
        // cannot be judged here.
        if (given.format != nullptr && given.render.sampleFormat && ! canStore (*given.format, *given.render.sampleFormat))
            throw UsageError (juce::String (given.format->name) + " cannot store " + describe (*given.render.sampleFormat)
                              + " samples; use --bits " + storableChoices (*given.format));

        batch.format = given.format;
        // 0 makes numberOfJobs use the number of available cores.
        batch.jobs = given.jobs.value_or (0);
        // The default shard is 1 of 1, which holds every job: (n - 1) % 1 + 1 is 1 for any n.
        batch.shard = given.shard.value_or (Shard {});
        batch.skipExisting = given.skipExisting;
        return options;
    }

    // Shared by sweep, compare and audition; the command's name serves only the message.
    juce::File outputDirectoryFrom (const std::optional<juce::File>& directory, const char* command)
    {
        if (! directory)
            throw UsageError (juce::String (command) + " needs --out DIR");

        return *directory;
    }

    // Lets parseRenderOption read just the options in the list below and refuses the others by
    // name, so a render option that sweep has no use for, such as --report, is not silently
    // dropped. An option added for the render reaches sweep only if it is added to that list too.
    SweepOptions parseSweep (ArgumentReader& reader)
    {
        // The render options that apply to every setting of the grid alike.
        const juce::StringArray fixedOptions { "--set", "--state", "--preset", "--match-loudness", "--ceiling", "-j", "--jobs", "--block", "--bits", "--force" };

        SweepOptions sweep;
        // Only the members that the listed options set are used; the others keep their defaults.
        RenderArguments given;
        std::optional<juce::File> directory;

        for (juce::String argument; reader.nextArgument (argument);)
        {
            const auto name = optionName (argument);

            if (! reader.isOption (argument))
                given.files.add (argument);
            else if (name == "--vary")
                sweep.varied.add (reader.eachValueOf (argument));
            else if (name == "--out")
                directory = fileFromArgument (reader.valueOf (argument));
            else if (argument == "--keep-audio")
                sweep.keepAudio = true;
            else if (fixedOptions.contains (name))
                parseRenderOption (reader, argument, given);
            else
                throw UsageError ("sweep does not take '" + argument + "'");
        }

        // Operands were gathered without a limit, so the message can give their number.
        if (given.files.size() != 1)
            throw UsageError ("sweep renders one input file, not " + juce::String (given.files.size()));

        if (sweep.varied.isEmpty())
            throw UsageError ("sweep needs at least one --vary ID=FROM:TO:STEP or --vary ID=V1,V2,...");

        // Sweep does not take --target-loudness, so --match-loudness is the one option that can go
        // with a ceiling here.
        if (given.ceilingGiven && ! given.render.matchLoudness)
            throw UsageError ("--ceiling is the true peak --match-loudness warns over; add --match-loudness");

        sweep.render = given.render;
        sweep.input = fileFromArgument (given.files[0]);
        sweep.outputDirectory = outputDirectoryFrom (directory, "sweep");
        sweep.jobs = given.jobs.value_or (0);
        sweep.force = given.force;
        return sweep;
    }

    // The two files keep their order on the command line, the first as A and the second as B.
    // Their number is checked before the missing --out.
    CompareOptions parseCompare (ArgumentReader& reader)
    {
        juce::StringArray files;
        std::optional<juce::File> directory;
        bool force = false;

        for (juce::String argument; reader.nextArgument (argument);)
        {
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

    // Checks the form and the bounds alone; no file has been opened, so whether the start lies
    // within the audio is not known here.
    ExcerptRequest parseExcerpt (const juce::String& text)
    {
        if (text == "all")
            return { ExcerptRequest::Kind::wholeFile };

        constexpr double longest = 86400.0;
        // For "60:30" the part before the colon gives a start of 60 and the part after it a length
        // of 30. Each may carry its unit, as in "60 s:30 s".
        const auto start = parseLevel (text.upToFirstOccurrenceOf (":", false, false), "s", 0.0, longest);
        const auto length = parseLevel (text.fromFirstOccurrenceOf (":", false, false), "s", 0.0, longest);

        // The colon is tested separately because, without one, the whole text would be read as the
        // start.
        if (! text.containsChar (':') || ! start || ! length)
            throw UsageError ("--excerpt wants START:LENGTH in seconds (for example 60:30) or all, not '" + text + "'");

        // Start and length are known to hold values by now, so they can be dereferenced. Both
        // limits are themselves allowed.
        if (*length < shortestExcerptSeconds || *length > longestExcerptSeconds)
            throw UsageError ("--excerpt " + text + ": the length must be " + juce::String (shortestExcerptSeconds, 0) + " to "
                              + juce::String (longestExcerptSeconds, 0) + " s");

        // Only a span carries numbers; "all" returned above without any.
        return { ExcerptRequest::Kind::span, *start, *length };
    }

    // Presets and states are read with eachValueOf, so unlike a render an audition takes several
    // of each. A --set goes into the render options that all of them share.
    AuditionOptions parseAudition (ArgumentReader& reader)
    {
        AuditionOptions audition;
        // Matching is on from the start, and --no-match is the one option that changes it.
        audition.render.matchLoudness = true;
        juce::StringArray files;
        std::optional<juce::File> directory;

        for (juce::String argument; reader.nextArgument (argument);)
        {
            const auto name = optionName (argument);

            if (! reader.isOption (argument))
                files.add (argument);
            else if (name == "--out")
                directory = fileFromArgument (reader.valueOf (argument));
            else if (name == "--preset")
                audition.presets.add (parsePreset (reader.eachValueOf (argument)));
            else if (name == "--state")
                audition.states.push_back (fileFromArgument (reader.eachValueOf (argument)));
            else if (name == "--vary")
                audition.varied.add (reader.eachValueOf (argument));
            else if (name == "--set")
                audition.render.settings.values.push_back (parseSetting (reader.eachValueOf (argument)));
            else if (name == "--excerpt")
                audition.excerpt = parseExcerpt (reader.valueOf (argument));
            else if (argument == "--no-match")
                audition.render.matchLoudness = false;
            else if (name == "--block")
                audition.render.blockSize = parseBlockSize (reader.valueOf (argument));
            else if (name == "-j" || name == "--jobs")
                audition.jobs = parseJobs (reader.valueOf (argument));
            else if (argument == "--force")
                audition.force = true;
            else
                throw UsageError ("audition does not take '" + argument + "'");
        }

        if (files.size() != 1)
            throw UsageError ("audition takes one input file, not " + juce::String (files.size()));

        audition.input = fileFromArgument (files[0]);
        audition.outputDirectory = outputDirectoryFrom (directory, "audition");
        return audition;
    }

    // A single render, or a batch when the line names a folder to render into or a manifest.
    Invocation parseRender (ArgumentReader& reader)
    {
        // Everything is gathered first: whether this is a batch shows only once --out-dir or
        // --manifest has been seen, which may come last.
        RenderArguments given;
        auto& render = given.render;

        for (juce::String argument; reader.nextArgument (argument);)
        {
            if (reader.isOption (argument))
                parseRenderOption (reader, argument, given);
            else
                given.files.add (argument);
        }

        // Tested ahead of the split into batch and single render, so it holds for both.
        if (render.matchLoudness && render.targetLufs)
            throw UsageError ("--match-loudness and --target-loudness both set the output's level; choose one");

        if (given.ceilingGiven && ! render.matchLoudness && ! render.targetLufs)
            throw UsageError ("--ceiling is the true peak --match-loudness or --target-loudness warns over; add --match-loudness or --target-loudness");

        // Delivery's common ceiling, where a loudness target is usually a delivery.
        if (render.targetLufs && ! given.ceilingGiven)
            render.ceilingDbtp = -1.0;

        // Either option makes a batch. If both were given, parseBatch refuses the folder.
        if (given.outputDirectory || given.manifest)
        {
            if (given.delta)
                throw UsageError ("--delta is written for one render; leave out --out-dir");

            // One saved state holds a single Output value, while each file of such a batch ends
            // with its own.
            if (render.targetLufs && given.records.stateToSave)
                throw UsageError ("with --target-loudness each file of a batch gets its own Output; --report has them, --save-state cannot");

            return parseBatch (given);
        }

        // A batch has returned by now, so from here on options that only a batch uses are refused
        // and not ignored.
        if (given.jobs)
            throw UsageError ("-j sets how many files of a batch render at once; add --out-dir DIR");

        if (given.format != nullptr)
            throw UsageError ("--format chooses the format of a batch's outputs; a single render writes what OUT's extension names");

        if (given.shard || given.skipExisting)
            throw UsageError (juce::String (given.shard ? "--shard" : "--skip-existing") + " works on a batch; add --manifest FILE or --out-dir DIR");

        const auto& files = given.files;

        // The third file is named only when there are more than two, so files[2] exists whenever
        // it is read.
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

    // Copies the arguments up to the first "--", so "-- --help" names a file and asks for nothing.
    for (const auto& argument : arguments)
    {
        if (argument == "--")
            break;

        options.add (argument);
    }

    // Looks anywhere among the options, even where a value is expected, so "sweep --out --help"
    // gives help and no error. Help also wins over --version.
    if (options.contains ("--help") || options.contains ("-h") || options.contains ("--help-all"))
        return HelpRequest { helpTopicOf (options) };

    if (options.contains ("--version"))
        return VersionRequest {};

    // With no arguments at all, juce::StringArray gives an empty string for index 0. That matches
    // no command, so the line falls through to parseRender, which reports the missing files.
    if (arguments[0] == "help")
        return HelpRequest { helpCommandTopic (juce::StringArray (arguments.begin() + 1, arguments.size() - 1)) };

    // Begins after the command word. Every branch that uses it returns, so only one parser ever
    // draws from it.
    ArgumentReader afterCommand { arguments, 1 };

    if (arguments[0] == "plot")
        return parsePlot (afterCommand);

    if (arguments[0] == "presets")
    {
        // Looks at the list directly and not through a reader, so even a "--" after the command is
        // refused.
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

    if (arguments[0] == "audition")
        return parseAudition (afterCommand);

    // The render is the command when no other is named; it may be named too.
    ArgumentReader reader { arguments, arguments[0] == "render" ? 1 : 0 };
    // The first argument is tested against the command words before it can be a file, so an input
    // called plot has to be written ./plot or come after the word render.
    return parseRender (reader);
}
