/*
 * Lists, reads, loads, saves and deletes preset files in one folder. Bytes from a file pass
 * through a chain before they reach the user's processor: a bounded read, the unwrapping of the
 * file and of the wrapper's data, the removal of Oversample, and a trial restore on a throwaway
 * processor. Saving runs the wrapping the other way and puts the finished file in place with a
 * single move. No state is kept between calls, so the folder on disk is the only record, and
 * failures come back as text instead of exceptions from the file system calls that take an error
 * code.
 */
#include "presets/UserPresets.h"

#include "presets/PresetBlocks.h"
#include "presets/PresetName.h"
#include "presets/VstPresetFile.h"

#include <filesystem>
#include <system_error>

namespace
{
    const juce::String extension { ".vstpreset" };
    const juce::String refusedByTheChecks { "its settings do not pass the plug-in's checks" };

    std::filesystem::path pathOf (const juce::File& file)
    {
        // JUCE hands out UTF-8, and u8path reads it as such on every system; a plain narrow string
        // would be read in the local code page on Windows.
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }

    juce::String textOf (const std::error_code& error)
    {
        // In lower case because it follows a colon inside a longer sentence.
        return juce::String (error.message()).toLowerCase();
    }

    // A device or a FIFO named like a preset could block the reader: only regular files are opened.
    juce::Result checkIsRegularFile (const juce::File& file)
    {
        std::error_code error;
        // status follows symbolic links, so a link to a regular file is accepted as one.
        const auto status = std::filesystem::status (pathOf (file), error);

        if (error)
            return juce::Result::fail ("cannot read " + file.getFullPathName() + ": " + textOf (error));

        if (! std::filesystem::is_regular_file (status))
            return juce::Result::fail (file.getFullPathName() + " is not a regular file");

        return juce::Result::ok();
    }

    juce::Result readBounded (const juce::File& file, juce::MemoryBlock& data)
    {
        if (const auto regular = checkIsRegularFile (file); regular.failed())
            return regular;

        juce::FileInputStream in (file);

        if (in.failedToOpen())
            return juce::Result::fail ("cannot read " + file.getFullPathName() + ": " + in.getStatus().getErrorMessage());

        // One byte over the limit tells a file that is too large, whatever its size said earlier.
        in.readIntoMemoryBlock (data, static_cast<ssize_t> (UserPresets::largestFile + 1));

        // The limit itself still passes: 65536 bytes are accepted, while a longer file yields
        // 65537 bytes here and is refused.
        if (data.getSize() > UserPresets::largestFile)
            return juce::Result::fail (file.getFullPathName() + " is larger than a preset can be ("
                                       + juce::String (UserPresets::largestFile / 1024) + " KiB)");

        return juce::Result::ok();
    }

    bool isPresetName (const std::filesystem::directory_entry& entry)
    {
        const auto name = juce::String (entry.path().filename().u8string());
        std::error_code error;
        // The leading dot rules out hidden files, among them the temporary ones that save writes.
        // An entry whose type cannot be read counts as no preset, and its error stays local so
        // that it does not end the listing.
        return name.endsWithIgnoreCase (extension) && name.length() > extension.length() && ! name.startsWithChar ('.')
            && entry.is_regular_file (error);
    }

    juce::String folderProblem (const juce::File& presetFolder, const std::error_code& error)
    {
        const auto where = "the user preset folder " + presetFolder.getFullPathName();

        // Tested first because it names the cause more plainly than the system's error text would.
        if (presetFolder.existsAsFile())
            return where + " is a file, not a folder";

        return "cannot read " + where + ": " + textOf (error);
    }
}

juce::File UserPresets::folder()
{
    // Forward slashes serve all three systems, since getChildFile turns them into backslashes on
    // Windows.
    const auto plugin = juce::String (JucePlugin_Manufacturer) + "/" + JucePlugin_Name;

   #if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets/" + plugin);
   #elif JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Audio/Presets/" + plugin);
   #else
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets/" + plugin);
   #endif
}

UserPresets::Listing UserPresets::list (const juce::File& presetFolder)
{
    Listing listing;

    // Must come before the iterator, which would report a missing folder as an error.
    if (! presetFolder.exists())
        return listing;

    std::error_code error;
    std::filesystem::directory_iterator entries (pathOf (presetFolder), error);

    if (error)
        return { {}, folderProblem (presetFolder, error) };

    int lookedAt = 0;

    // Entries of any kind count towards the limit, not just presets. A failed increment sets the
    // error and makes the iterator the end one, so the loop stops and the presets found so far are
    // kept.
    for (; entries != std::filesystem::directory_iterator() && lookedAt < mostEntriesLookedAt; entries.increment (error), ++lookedAt)
    {
        if (isPresetName (*entries))
        {
            const auto file = juce::File (juce::String (entries->path().u8string()));
            // Dropping by length works for any letter case of the extension: "Kick.VSTPRESET" is
            // listed as "Kick".
            listing.presets.push_back ({ file.getFileName().dropLastCharacters (extension.length()), file });
        }
    }

    if (error)
        listing.problem = folderProblem (presetFolder, error);
    else if (lookedAt == mostEntriesLookedAt)
        listing.problem = "the user preset folder " + presetFolder.getFullPathName() + " holds more than "
                          + juce::String (mostEntriesLookedAt) + " files; only some were looked at";

    // Sorted before the list is cut, so that names and not the order of the directory decide which
    // presets stay. Natural order puts "Take 2" before "Take 10".
    std::sort (listing.presets.begin(), listing.presets.end(),
               [] (const auto& a, const auto& b) { return a.name.compareNatural (b.name) < 0; });

    if (listing.presets.size() > static_cast<size_t> (mostListed))
    {
        // Built before the resize, while the size still tells how many were found: with 1200
        // presets the message says 1200 and 1000 remain. It takes the place of a message set
        // above.
        listing.problem = "the user preset folder " + presetFolder.getFullPathName() + " holds "
                          + juce::String (listing.presets.size()) + " presets; only the first " + juce::String (mostListed)
                          + " by name are listed";
        listing.presets.resize (static_cast<size_t> (mostListed));
    }

    return listing;
}

juce::File UserPresets::fileOf (const juce::String& name, const juce::File& presetFolder)
{
    // The name enters the path as it is given; save and remove hold it to PresetName's rule before
    // they touch the disk.
    return presetFolder.getChildFile (name + extension);
}

juce::Result UserPresets::parse (const juce::MemoryBlock& fileBytes, juce::MemoryBlock& preset)
{
    // The layers come off from the outside in, and a step runs only if the one before it
    // succeeded, so the result holds the first failure. The trial processor below takes the
    // restore in place of the user's one. The preset may already be filled when that trial fails,
    // so callers use it only on success.
    juce::MemoryBlock componentState, pluginState;
    auto result = readVstPresetFile (fileBytes, componentState);

    if (result.wasOk())
        result = pluginStateOf (componentState, pluginState);

    if (result.wasOk())
        result = presetStateFrom (pluginState, preset);

    // The block as the file holds it must pass the guarded restore: taking Oversample out goes
    // through a tree, which would make a repeated attribute single.
    if (HalvekAudioProcessor trial; result.wasOk() && ! trial.restoreState (pluginState.getData(), static_cast<int> (pluginState.getSize())))
        return juce::Result::fail (refusedByTheChecks);

    return result;
}

juce::Result UserPresets::read (const juce::File& file, juce::MemoryBlock& preset)
{
    juce::MemoryBlock data;

    // These failures name the file already and go back unchanged; those of parse know only bytes,
    // so the path is added below.
    if (const auto readable = readBounded (file, data); readable.failed())
        return readable;

    const auto result = parse (data, preset);
    return result.wasOk() ? result : juce::Result::fail (file.getFullPathName() + " is refused: " + result.getErrorMessage());
}

juce::Result UserPresets::load (HalvekAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock preset;

    // The whole file is read and tried before the processor is touched, which is why a damaged one
    // leaves the current settings alone.
    if (const auto readable = read (file, preset); readable.failed())
        return readable;

    // read tried the restore on the file's block; this one is the same without Oversample. One
    // step of the window's undo history.
    if (! processor.loadPresetState (preset.getData(), static_cast<int> (preset.getSize())))
        return juce::Result::fail (file.getFullPathName() + " is refused: " + refusedByTheChecks);

    return juce::Result::ok();
}

juce::MemoryBlock UserPresets::presetFileOf (const juce::MemoryBlock& state)
{
    juce::MemoryBlock preset;
    [[maybe_unused]] const auto madeOne = presetStateFrom (state, preset);
    jassert (madeOne.wasOk());
    // The reverse of parse: the wrapper's data goes around the preset first, then the file format
    // around both.
    return vstPresetFile (vst3ComponentClassId(), vst3ComponentState (preset));
}

juce::Result UserPresets::save (HalvekAudioProcessor& processor, const juce::String& name, IfExists ifExists,
                                const juce::File& presetFolder)
{
    if (const auto problem = PresetName::problem (name); problem.isNotEmpty())
        return juce::Result::fail ("'" + name + "' cannot be saved: " + problem);

    if (presetFolder.existsAsFile())
        return juce::Result::fail ("the user preset folder " + presetFolder.getFullPathName() + " is a file, not a folder");

    // A folder that is there already counts as success, so this runs on each save.
    if (const auto made = presetFolder.createDirectory(); made.failed())
        return juce::Result::fail ("cannot make the user preset folder " + presetFolder.getFullPathName() + ": " + made.getErrorMessage());

    const auto target = fileOf (name, presetFolder);

    // Consent to replace covers ordinary files only: a folder with the target's name is refused in
    // either mode.
    if (target.exists() && (ifExists == IfExists::refuse || ! target.existsAsFile()))
        return juce::Result::fail ("a preset named '" + name + "' exists already in " + presetFolder.getFullPathName());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto file = presetFileOf (state);

    // Hidden, so that no listing shows it; removed with the object unless it replaced the target.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto cannotWrite = "cannot write the preset " + target.getFullPathName() + ": ";
    {
        // The stream lives in its own scope so that the file is closed before the move below;
        // Windows may refuse to move a file that is still open.
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return juce::Result::fail (cannotWrite + out.getStatus().getErrorMessage());

        out.write (file.getData(), file.getSize());
        // Writing may only fill the stream's buffer, so a full disk can first show at the flush.
        // The status is therefore read after it and covers both steps.
        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail (cannotWrite + out.getStatus().getErrorMessage());
    }

    // Until this move the target is untouched, so the earlier returns leave an existing preset as
    // it was.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail (cannotWrite + "it could not be moved into place");

    return juce::Result::ok();
}

juce::Result UserPresets::remove (const juce::String& name, const juce::File& presetFolder)
{
    const auto file = fileOf (name, presetFolder);

    // The name is judged first, so one that breaks the rule is never looked up on disk. It gets
    // the same answer as a missing preset, since save could not have made it.
    if (PresetName::problem (name).isNotEmpty() || ! file.existsAsFile())
        return juce::Result::fail ("there is no user preset named '" + name + "' in " + presetFolder.getFullPathName());

    if (! file.deleteFile())
        return juce::Result::fail ("cannot delete " + file.getFullPathName() + " (is the folder read-only?)");

    return juce::Result::ok();
}
