/*
 * Opens the requested record files at construction and fills them in commit, which writes both
 * before it moves either.
 */
#include "reports/RunRecordFiles.h"

RunRecordFiles::RunRecordFiles (const RunRecordOptions& records, bool force)
{
    if (records.stateToSave)
        stateFile.emplace (*records.stateToSave, force);

    if (records.report)
        reportFile.emplace (*records.report, force);
}

void RunRecordFiles::commit (const RenderOptions& render, const PluginSettings& settings, const juce::Array<juce::var>& fileReports,
                             ReportedParameters parameters)
{
    // If either write throws, no file has been moved yet.
    if (stateFile)
        stateFile->write (stateBlock (settings));

    if (reportFile)
        writeReport (*reportFile, render, settings, fileReports, parameters);

    // Held before the first move, so that a signal cannot end the program between the two.
    SignalCleanup::holdUntilExit();

    if (stateFile)
        stateFile->commit();

    if (reportFile)
        reportFile->commit();
}
