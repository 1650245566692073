/*
 * Expands the audition's options into the versions to render, and turns a version back into a
 * shell command that gives the same settings. auditionVersions checks the shared --set values once
 * and copies them into each version, then adds what sets it apart: a preset's state, a state
 * file's block or one point of the grid. The --set and --block words are appended last, when a
 * version's values are complete. renderCommand needs a version built that way, since it only
 * quotes and joins the words it finds.
 */
#include "audition/AuditionVersions.h"

#include "presets/FactoryPresets.h"
#include "files/OutputFormat.h"
#include "files/RawNames.h"
#include "settings/NamedPresets.h"
#include "settings/StateFile.h"
#include "sweep/SweepGrid.h"
#include "terminal/Failures.h"

namespace
{
    juce::StringArray setOptions (const std::vector<std::pair<juce::String, juce::String>>& values)
    {
        juce::StringArray options;

        for (const auto& [id, text] : values)
            options.addArray ({ "--set", id + "=" + text });

        return options;
    }

    // Single quotes where the shell would read anything but the text itself.
    juce::String shellWord (const juce::String& word)
    {
        // An empty word fails this test on purpose: unquoted, it would vanish from the command.
        if (word.isNotEmpty() && word.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./=+-:,@%"))
            return word;

        // Nothing can be escaped inside single quotes, so a quote in the text closes them, adds \'
        // and opens them again: it's becomes 'it'\''s'.
        return "'" + word.replace ("'", "'\\''") + "'";
    }

    // A name every file system takes: letters, digits and ".+-", anything else a dash; never a
    // leading dash, which the command line would read as an option.
    juce::String portableName (const juce::String& text)
    {
        juce::String name;

        for (int i = 0; i < text.length(); ++i)
        {
            const auto character = text[i];
            // The comparison with 128 keeps accented letters out, which isLetterOrDigit alone may
            // accept. "Bus 2=on" becomes "Bus-2-on".
            const auto kept = (character < 128 && juce::CharacterFunctions::isLetterOrDigit (character)) || juce::String (".+-").containsChar (character);
            name << (kept ? juce::String::charToString (character) : juce::String ("-"));
        }

        return name.trimCharactersAtStart ("-");
    }
}

std::vector<AuditionVersion> auditionVersions (const AuditionOptions& options)
{
    // --set is checked (and any clamping noted) once, not once a version.
    const auto common = checkSettings ({ options.render.settings.values, {}, {} });
    const auto grid = parseSweepGrid (options.varied);
    auto presets = options.presets;

    // --set alone does not count as naming a version, so it still brings in the factory presets,
    // with its values applied to them.
    if (presets.isEmpty() && options.states.empty() && options.varied.isEmpty())
        for (const auto& preset : factoryPresets())
            presets.add (preset.name);

    // Counted before any version is built, so a huge grid is refused without being expanded. 3
    // presets, 1 state file and 12 grid points make 16 and pass; a 13th point is refused.
    const auto count = static_cast<size_t> (presets.size()) + options.states.size() + (options.varied.isEmpty() ? 0 : grid.size());

    if (count > maxAuditionVersions)
        throw UsageError ("an audition holds at most " + juce::String (maxAuditionVersions) + " versions besides the original, not "
                          + juce::String (count));

    std::vector<AuditionVersion> versions;

    for (const auto& name : presets)
    {
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements, so it stays inside one turn of the loop.
        auto& version = versions.emplace_back (AuditionVersion { name, "preset", common, { "--preset", name } });
        version.settings.preset = namedPresetState (name);
    }

    for (const auto& file : options.states)
    {
        auto& version = versions.emplace_back (AuditionVersion { file.getFileName(), "state", common, { "--state", file.getFullPathName() } });
        // The file is checked by itself and only its state block is taken over; the values from
        // --set are already in the copy of common.
        const auto state = checkSettings ({ {}, file, {} });
        version.settings.state = state.state;
        version.settings.stateFile = file;
    }

    for (size_t index = 0; ! options.varied.isEmpty() && index < grid.size(); ++index)
    {
        const auto values = grid.settingsAt (index);
        juce::StringArray name;

        for (const auto& [id, value] : values)
            name.add (id + "=" + value);

        auto& version = versions.emplace_back (AuditionVersion { name.joinIntoString (" "), "vary", common, {} });
        // Grid values go behind those of --set, and setOptions later writes them into the command
        // in this same order.
        version.settings.values.insert (version.settings.values.end(), values.begin(), values.end());
    }

    for (auto& version : versions)
    {
        version.options.addArray (setOptions (version.settings.values));

        if (options.render.blockSize != RenderOptions {}.blockSize)
            version.options.addArray ({ "--block", juce::String (options.render.blockSize) });
    }

    return versions;
}

juce::String renderCommand (const AuditionOptions& options, const AuditionVersion& version)
{
    const auto& input = options.input;
    // The input's extension is kept only if an output format goes with it, otherwise the command
    // writes .wav. song.wav with the version "Warm Bus" gives song-Warm-Bus.wav, a bare name that
    // lands wherever the command is run.
    const auto extension = findOutputFormat (input) != nullptr ? input.getFileExtension() : juce::String (".wav");
    const auto output = portableName (input.getFileNameWithoutExtension() + "-" + version.name) + extension;

    juce::StringArray words { "corvane-render", shellWord (input.getFullPathName()), shellWord (output) };

    for (const auto& option : version.options)
        words.add (shellWord (option));

    return words.joinIntoString (" ");
}
