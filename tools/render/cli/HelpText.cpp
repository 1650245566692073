/*
 * Builds the help texts of corvane-render as strings and returns them to the caller; nothing here
 * prints. A request passes through in two steps: helpTopicOf or helpCommandTopic turns the
 * arguments into a HelpTopic, and helpText turns that topic into the list of commands, one
 * command's page or all pages in a row. Both steps and the list read the same table of commands,
 * so a word added there is at once recognised, listed and given a page. The texts never change at
 * run time, and the parameter lines come from the caller. The pieces are joined without any
 * trimming, so the newlines at the ends of each text are part of the layout.
 */
#include "cli/HelpText.h"

#include "terminal/Failures.h"

// Each page is written at most 80 columns wide; option texts start in column 23. A text that two
// commands share is written once, below, and put on both pages.
namespace
{
    // Opens with a newline but ends without one, because both pages that use it put another option
    // text straight after it, and that text's own opening newline ends this last line. A closing
    // newline here would leave a blank line in the middle of the options. The two figures for
    // color=R are one value, 20 * log10 (8e-4) = -61.9 dB, so they have to change together.
    const char* const settingsOptions = R"(
  --set ID=VALUE      set a parameter, as you would type it into the host
                      (repeatable): --set drive="6 dB" --set color=R
                      --set oversample=4x. Oversample runs the colour's
                      filters, designed for IN's rate, at the raised rate:
                      2x to 16x move every corner up by the factor. R's
                      35 Hz high-pass moves to 140 Hz at 4x: -5.8 LU on the
                      demo loop, -0.2 LU on pink noise (each colour and
                      choice: colour-oversampling.md of the documents)
  --state FILE        load a saved plug-in state (at most 1 MiB) first (--set
                      values override it)
  --preset NAME       then apply a factory preset (see corvane-render presets;
                      --set values override it); it sets every parameter but
                      Oversample, which keeps its value
  --block N           samples per processing block, 1 to 65536 (default 512).
                      Only color=N with oversample=OFF gives the same bits at
                      every block size: JUCE's filters and oversampler zero
                      memories within 1e-8 of zero at each block's end, so
                      another block size moves some samples, on pink noise by
                      up to 8e-4 (-62 dBFS) with color=R and 2.4e-7 with the
                      others, at output 0 dB (it grows with output)
  --bits B            16, 24 or 32f (32-bit float, WAV only); default: the
                      input's bit depth, or 32f for inputs of more than 24
                      bits, float and lossy ones (24 into FLAC, which holds
                      no float samples; a warning says so)
  --match-loudness    scale the output (in floating point, before rounding to
                      its bit depth) so that its integrated loudness equals
                      the input's; it is never limited)";

    // Put after the options on the page of a command that has any, and once at the end of the
    // whole text. The opening newline makes the blank line before it. For the signals, SIGINT is
    // number 2 and gives 130, and SIGTERM is 15 and gives 143.
    const char* const exitStatus = R"(
Exit status: 0 on success, 1 when a file cannot be read, rendered or written,
2 for a wrong command line, 128 + the signal when stopped by SIGHUP, SIGINT,
SIGQUIT, SIGPIPE, SIGTERM, SIGXCPU or SIGXFSZ (temporary files are removed).
Once the results are in place, a closed pipe on the summary changes nothing.
)";

    // Each synopsis opens with a newline because page() writes its heading and colon directly
    // before it, and closes with one so that the description's opening newline leaves a blank line
    // between them.
    const char* const renderSynopsis = R"(
  corvane-render IN OUT [options]
  corvane-render IN... --out-dir DIR [options]
  corvane-render --manifest FILE [options]
)";

    const char* const renderDescription = R"(
Runs the Corvane Mastering Tape Saturator over IN into OUT; with --out-dir,
over several files, or every audio file of a folder IN, into DIR under their
own names and formats; with --manifest, over the jobs of a manifest, each
with its own settings. "corvane-render render ..." is the same.

IN is a mono or stereo WAV, RF64, W64, AIFF, AIFC, FLAC or CAF file (read
with libsndfile), Ogg Vorbis (libvorbisfile), Opus (libopusfile) or MP3 or MP2
(libmpg123), also in a WAV, told by its first bytes after any ID3v2 tags, or
found, as players find it, behind up to 1 MiB of other bytes (other containers
are refused by name), at 8 to 768 kHz, without NaN, infinite or absurdly
large float samples. Its length is what decodes, whatever its header says; a
lossy file decodes as those libraries decode it (chained Ogg streams too, if
rate and channels stay). OUT is a WAV, AIFF or FLAC file picked by
its extension (.wav, .aif, .aiff, .aifc, .flac); a WAV over 4 GB is written
as RF64. The output keeps the input's sample rate, channels and length: the
oversampler's latency is removed. IN, the --state file and an OUT that exists
must be regular files (or links to one). Options may come before, between or
after the files; after -- every argument is a file, even one named like an
option. File names are bytes: one that is not UTF-8 is read, written and
printed as it is, and --report writes each such byte as \udcXX (Python's
surrogateescape).

The summary line gives, for input and output, the integrated loudness (LUFS),
loudness range (LU), true peak (dBTP) and sample peak (dBFS) by EBU R128; a
figure that silence or a file shorter than 400 ms does not have reads
"unmeasurable". The output's are of the file as written, rounded and clipped
to its bit depth. A mono file is measured as dual mono (EBU Tech 3344: the
channel heard on both loudspeakers), 3.01 LU above what loudgain and ffmpeg's
ebur128 read; --report says which ("channel_weighting").
)";

    // Follows settingsOptions on the render page and is the last part, so it ends with a newline.
    // The shard rule in numbers: with N = 3, job 5 gives ((5 - 1) mod 3) + 1 = 2, so shard 2 holds
    // jobs 2, 5, 8 and so on, and the three shards together cover each job once.
    const char* const renderOptions = R"(
  --target-loudness LUFS
                      set the plug-in's Output (in its 0.01 dB steps) so that
                      the output's integrated loudness lands within 0.05 LU
                      of LUFS, -60 to 0; the summary, --report and
                      --save-state give that Output. Refused: a target
                      beyond Output's -24 to +24 dB, one the output's integer
                      samples would clip (the message names the loudest that
                      fits), and in 8 bits one that no 0.01 dB step lands on
  --ceiling DBTP      with --match-loudness or --target-loudness, warn when the
                      output's true peak exceeds DBTP, -60 to +6 (default 0,
                      or -1 with a target); the file is written all the same
  --delta FILE        also write, as a 32-bit float WAV, the output as written
                      (after --match-loudness or the target) minus the input
                      as Oversample's round trip leaves it (at OFF, the
                      input): what drive, colour, curve, mix and gains add.
                      The round trip is what --set oversample=X --set mix=0
                      --bits 32f alone renders. Round trip + delta is the
                      output exactly at OFF with an integer input and output
                      of at most 24 bits, else within the delta's last bit
  --save-state FILE   also write the state used, as the plug-in saves it
  --report FILE       also write the figures, the settings, the latency removed
                      and the render time as JSON
  --force             replace OUT (and the --save-state and --report files) if
                      it exists

Batch:
  --out-dir DIR       render every IN into DIR (made if missing) under its own
                      name and in its own format
  -j N, --jobs N      render N files at once, 1 to 64 (default: one per core
                      the process may run on)
  --format F          write every output as wav, flac or aiff (NAME.F);
                      default: each file's own format, and FLAC for a lossy
                      input (Ogg Vorbis, Opus, MP3, MP2)

A folder given as IN contributes its audio files (not those of its
subfolders). Two inputs that would write the same file, or one over another
input, are refused before anything renders. A file that fails is named with
its reason and the others go on; the exit status is then 1. --report writes
one report for the whole batch.

Catalogues:
  --manifest FILE     render the jobs of FILE, a batch whose jobs each name
                      their output and settings
  --shard K/N         render only shard K of N (1 <= K <= N): job i, counted
                      from 1, is in shard ((i - 1) mod N) + 1, so N processes
                      render every job once (also with --out-dir)
  --skip-existing     leave a job alone whose output is a regular file:
                      outputs appear only whole, so running a stopped run
                      again resumes it (--force then replaces only --report
                      and --save-state).
                      GNU parallel and Slurm: catalogue.md of the documents.

The manifest has one job a line, tab-separated: input, output, then ID=VALUE
settings that override --set; preset=NAME (once a line) applies a factory
preset before the line's other settings. Lines starting with # and blank
lines are ignored; relative paths are relative to the manifest's folder. At
most 16 MiB, 100000 lines and 16384 bytes a line of UTF-8 text, lines ending
in LF or CRLF, no control character but the tab; a byte-order mark is skipped.
Every line is checked before anything renders; a bad line is named with its
number (exit 2).
)";

    const char* const sweepSynopsis = R"(
  corvane-render sweep IN --vary ID=FROM:TO:STEP|ID=V1,V2,... --out DIR
                       [options]
)";

    // The closing sentence sends the reader to the shared settings, which the same page prints
    // between the sweep's own options and the ceiling.
    const char* const sweepDescription = R"(
Renders IN with every combination of the varied values and writes
DIR/sweep.json and DIR/sweep.tsv (the figures of each render and their change
against the input) and DIR/sweep.png (the figures against the first varied
parameter, a line per value of the others). If any render fails, none of
these files is written. IN is any file the render takes; the options but
--vary, --out and --keep-audio apply to every render alike.
)";

    // Stands first on the sweep page, with settingsOptions directly after it, so it has no closing
    // newline. A range has to land on its end: 0:6:2 stands for 0, 2, 4 and 6, while 0:6:4 would
    // step from 4 to 8. Four such values with three of a second parameter make 12 renders, counted
    // against the limit of 256.
    const char* const sweepOptions = R"(
  --vary ID=FROM:TO:STEP, --vary ID=V1,V2,...
                      a parameter's values (a range whose step lands on TO,
                      or a list; modes by name); repeatable: every
                      combination is rendered, at most 256, the first --vary
                      outermost
  --out DIR           the folder to write into (made if missing)
  --keep-audio        also write each render into DIR, named by its varied
                      settings, in IN's format (WAV for one it does not write)
  -j N, --jobs N      render N settings at once, 1 to 64 (default: one per
                      core the process may run on)
  --force             replace the files of an earlier sweep in DIR)";

    // Kept apart from the render page's --ceiling because a sweep lists no --target-loudness, so
    // the default of -1 that goes with a target does not apply. It closes the sweep's options,
    // hence the newline at its end.
    const char* const sweepLevelOptions = R"(
  --ceiling DBTP      with --match-loudness, warn when an output's true peak
                      exceeds DBTP, -60 to +6 (default 0)
)";

    const char* const compareSynopsis = R"(
  corvane-render compare A B --out DIR [--force]
)";

    const char* const compareDescription = R"(
Writes DIR/compare.png: the long-term average spectrum of A and B (1/6-octave
smoothed) and their difference, their short-term loudness (3 s windows) over
time and their figures. A and B must have the same sample rate and channels.
)";

    const char* const compareOptions = R"(
  --out DIR           the folder to write into (made if missing)
  --force             replace DIR/compare.png if it exists
)";

    const char* const auditionSynopsis = R"(
  corvane-render audition IN --out DIR [options]
)";

    // The limit counts versions, not options: a --vary grid of four values by four already makes
    // 16.
    const char* const auditionDescription = R"(
Writes DIR/index.html and the files it loads: a page that plays IN through
presets or settings, loudness-matched, switched at the same position, blind
or ABX (open it from the file system; no server, no network). Versions: the
original and every factory preset, or those of --preset and --state (both
repeatable) and a --vary grid; at most 16 besides the original. Each is the
excerpt of a render of the whole file, scaled in float to the original's
integrated loudness over the excerpt, as FLAC at the input's rate and depth
(24-bit for float).
)";

    // Has its own --set and --block lines instead of settingsOptions, because --preset and --state
    // mean something else here: each one adds a version and may be repeated, where the shared text
    // describes them as a starting point that --set overrides. A change to the shared wording of
    // --set or --block therefore has to be made here too.
    const char* const auditionOptions = R"(
  --out DIR           the folder to write into (made if missing)
  --preset NAME       a factory preset's version (repeatable)
  --state FILE        a saved plug-in state's version (repeatable)
  --vary ID=FROM:TO:STEP, --vary ID=V1,V2,...
                      versions at every combination of values, as in sweep
  --set ID=VALUE      set a parameter in every version (repeatable)
  --excerpt START:LENGTH|all
                      the seconds played, 3 to 600 (default: the loudest
                      30 s by short-term loudness, or the whole file if
                      shorter)
  --no-match          keep every version's level as rendered
  --block N           samples per processing block, 1 to 65536 (default 512)
  -j N, --jobs N      render N versions at once, 1 to 64 (default: one per
                      core the process may run on)
  --force             replace the page of an earlier audition in DIR
)";

    const char* const plotSynopsis = R"(
  corvane-render plot --out DIR
)";

    const char* const plotDescription = R"(
Draws PNG plots of what the saturator does, measured on the real processor:
transfer curve, harmonics, colour responses, and loudness and true peak
against drive.
)";

    const char* const plotOptions = R"(
  --out DIR           the folder to write into (made if missing)
)";

    const char* const presetsSynopsis = R"(
  corvane-render presets
)";

    // The last sentence goes with the empty options in this command's table row; giving the
    // command an option means changing both.
    const char* const presetsDescription = R"(
Lists the factory presets: name, purpose, the settings it sets (every one but
Oversample), what it does to the demo loop's loudness, true peak and PLR, and
its THD at 1 kHz. Takes no options.
)";

    const char* const demoLoopSynopsis = R"(
  corvane-render demo-loop OUT [--force]
)";

    const char* const demoLoopDescription = R"(
Synthesises the demo clip (demo/loop.flac) into OUT, in the format its
extension names.
)";

    const char* const demoLoopOptions = R"(
  --force             replace OUT if it exists
)";

    const char* const helpSynopsis = R"(
  corvane-render help [COMMAND]
)";

    const char* const helpDescription = R"(
Shows the list of commands, or COMMAND's page: the same as corvane-render
[COMMAND] --help.
)";

    // One row of the table below. The texts are pointers to literals, which live as long as the
    // program, so copying a row or keeping its word is cheap and cannot dangle.
    struct Command
    {
        // Compared exactly, upper and lower case included, with what the user typed. It must be
        // unique, since the searches stop at the first match, and not empty, since an empty topic
        // stands for the list of commands.
        const char* word;
        const char* summary;    // its line in the list of commands
        const char* synopsis;
        const char* description;
        // A string rather than a pointer because two rows join several texts. Being empty also
        // leaves out the Options heading and, on a page of its own, the exit status.
        juce::String options;   // empty for a command that takes none
        bool takesSettings;     // --set and the rest: its page lists the parameters too
    };

    // The row order is the order of the list and of the pages in the whole text. The first text of
    // a join is wrapped in juce::String because two plain pointers cannot be added. These strings
    // are built during static initialisation, so the functions below must not be called from
    // another source file's static initialiser, which may run earlier.
    const Command commands[] {
        { "render",    "run the saturator over files (the command when none is named)",   renderSynopsis,   renderDescription,   juce::String (settingsOptions) + renderOptions,                 true },
        { "sweep",     "render one file at every combination of settings",                sweepSynopsis,    sweepDescription,    juce::String (sweepOptions) + settingsOptions + sweepLevelOptions, true },
        { "compare",   "draw two files side by side: spectrum, loudness, figures",        compareSynopsis,  compareDescription,  compareOptions,  false },
        { "audition",  "a page to choose by ear: versions matched, switched, blind, ABX", auditionSynopsis, auditionDescription, auditionOptions, true },
        { "plot",      "draw plots: transfer curve, harmonics, colours, loudness",        plotSynopsis,     plotDescription,     plotOptions,     false },
        { "presets",   "list the factory presets and what each one does",                 presetsSynopsis,  presetsDescription,  {},              false },
        { "demo-loop", "synthesise the demo clip (demo/loop.flac)",                       demoLoopSynopsis, demoLoopDescription, demoLoopOptions, false },
        { "help",      "this list, or one command's page (help COMMAND)",                 helpSynopsis,     helpDescription,     {},              false },
    };

    // Used both as the answer when no command is named and as the opening of the whole text. It
    // ends with a single newline, so the one helpText puts before each page leaves one blank line.
    juce::String commandList()
    {
        juce::String text ("Usage: corvane-render [COMMAND] ARGUMENTS [options]\n\n"
                           "Commands (corvane-render COMMAND --help shows one's options):\n");

        // Two spaces and a word padded to 12 put each summary in column 15, which leaves it 66
        // characters of an 80-column line. The longest word, demo-loop, has 9. Padding does not
        // shorten, so a word of 12 or more would run into its summary.
        for (const auto& command : commands)
            text << "  " << juce::String (command.word).paddedRight (' ', 12) << command.summary << "\n";

        return text + "\ncorvane-render --version prints the version; corvane-render --help-all\n"
                      "prints every command's help, as the man page has it.\n\n"
                      "The documents, installed by the package in\n"
                      "/usr/share/doc/corvane-mastering-tape-saturator/docs/: renderer.md (every\n"
                      "option, the figures, the workbench), catalogue.md, colour-oversampling.md.\n";
    }

    // A command's page on its own, or as a part of the whole text, where each part's headings name
    // the command (the man page makes a section of each) and the exit status and parameters come
    // once, at the end.
    juce::String page (const Command& command, bool partOfTheWhole)
    {
        // Needed as a juce::String: "Usage of " plus the bare pointer would not compile.
        const juce::String word (command.word);
        juce::String text;
        text << (partOfTheWhole ? "Usage of " + word : juce::String ("Usage")) << ":" << command.synopsis << command.description;

        // The newline written first makes a blank line after the description, which already ends
        // its own last line. The options text then supplies the line break after the colon.
        if (command.options.isNotEmpty())
            text << "\n" << (partOfTheWhole ? "Options of " + word : juce::String ("Options")) << ":" << command.options;

        return text;
    }
}

// Finds the topic for a command line that asks for help by option. It does not check that help was
// asked for, which is up to the caller, and it never throws: anything it does not know as a
// command counts as an argument of render.
HelpTopic helpTopicOf (const juce::StringArray& arguments)
{
    // Looked for before anything else and at any position, so "sweep --help-all" gives the whole
    // text and not the sweep page.
    if (arguments.contains ("--help-all"))
        return { {}, true };

    const juce::StringArray askingForHelp { "--help", "-h" };

    // The first argument that is not a help option decides, and the loop returns there without
    // looking further. So "--help sweep" and "sweep IN --help" both give sweep, while "in.wav
    // sweep --help" gives render.
    for (const auto& argument : arguments)
    {
        if (askingForHelp.contains (argument))
            continue;

        for (const auto& command : commands)
            if (argument == command.word)
                return { command.word };

        // Not a command word, so it is a file or an option of render, the command that runs when
        // none is named. A misspelt command ends here as well and shows the render page.
        return { "render" };
    }

    // Reached when there was nothing but help options, or no arguments at all; the empty topic
    // makes helpText return the list of commands.
    return {};
}

// Finds the topic for the help command from the arguments after the word help, at most one. It is
// stricter than helpTopicOf: an unknown word throws here instead of falling back on render.
HelpTopic helpCommandTopic (const juce::StringArray& afterHelp)
{
    if (afterHelp.isEmpty())
        return {};

    // The message names the argument that is too many: "help sweep plot" complains about 'plot',
    // the second one, and "help -x" about '-x'. With two or more arguments the second is named
    // even if the first starts with a dash. The size test also keeps the index within the array.
    if (afterHelp.size() > 1 || afterHelp[0].startsWith ("-"))
        throw UsageError ("help does not take '" + afterHelp[afterHelp.size() > 1 ? 1 : 0] + "'");

    // The table has a row for help itself, so "help help" finds a page too.
    for (const auto& command : commands)
        if (afterHelp[0] == command.word)
            return { command.word };

    throw UsageError ("no command '" + afterHelp[0] + "'");
}

// Turns a topic into the finished text. The caller's parameterLines are added as they are, with a
// blank line before them but no newline after, so their last line has to bring its own.
juce::String helpText (HelpTopic topic, const juce::String& parameterLines)
{
    // Tested first, so a command named in the same topic is ignored.
    if (topic.everyCommand)
    {
        auto text = commandList();

        // Pages are made with partOfTheWhole set and without exit status or parameters, which
        // would otherwise be repeated for command after command.
        for (const auto& command : commands)
            text << "\n" << page (command, true);

        return text + exitStatus + "\n" + parameterLines;
    }

    // The two endings are independent. Render, sweep and audition get the exit status and the
    // parameters, compare, plot and demo-loop the exit status alone, and presets and help neither.
    // The parentheses around each choice are needed because + binds tighter than the conditional
    // operator.
    for (const auto& command : commands)
        if (topic.command == command.word)
            return page (command, false) + (command.options.isNotEmpty() ? exitStatus : "")
                   + (command.takesSettings ? "\n" + parameterLines : juce::String());

    // An empty command matches no row and ends here, which is how a bare --help or help shows the
    // list. A word that is not in the table gets the list too, without an error.
    return commandList();
}
