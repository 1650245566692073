/*
 * Holds the state, preset and report files of a run as pending files from before the render until
 * its end, when they are filled and moved into place.
 */
#include "reports/RunRecordFiles.h"

#include "presets/UserPresets.h"

namespace
{
    juce::File userPresetFile (const juce::String& name)
    {
        const auto folder = UserPresets::folder();

        if (folder.existsAsFile())
            throw RenderFailure ("the user preset folder " + folder.getFullPathName() + " is a file, not a folder");

        if (const auto made = folder.createDirectory(); made.failed())
            throw RenderFailure ("cannot make the user preset folder " + folder.getFullPathName() + ": " + made.getErrorMessage());

        return UserPresets::fileOf (name, folder);
    }
}

// Files not asked for stay empty optionals, which commit skips. Making the others here lets a bad
// destination fail before time is spent on rendering.
RunRecordFiles::RunRecordFiles (const RunRecordOptions& records, bool force)
{
    if (records.stateToSave)
        stateFile.emplace (*records.stateToSave, force);

    if (records.presetToSave)
        presetFile.emplace (userPresetFile (*records.presetToSave), force);

    if (records.report)
        reportFile.emplace (*records.report, force);
}

void RunRecordFiles::commit (const RenderOptions& render, const PluginSettings& settings, const juce::Array<juce::var>& fileReports,
                             ReportedParameters parameters)
{
    if (stateFile || presetFile)
    {
        const auto state = stateBlock (settings);

        if (stateFile)
            stateFile->write (state);

        if (presetFile)
            presetFile->write (UserPresets::presetFileOf (state));
    }

    if (reportFile)
        writeReport (*reportFile, render, settings, fileReports, parameters);

    // Every requested file is filled before the first is moved, so a failed write leaves none of
    // them in place. The hold belongs between the two steps and lasts beyond this method, covering
    // the audio files that runRender commits next.
    SignalCleanup::holdUntilExit();

    for (auto* file : { &stateFile, &presetFile, &reportFile })
        if (*file)
            (*file)->commit();
}
