#include "reports/RunRecordFiles.h"

#include "reports/JsonReport.h"

RunRecordFiles::RunRecordFiles (const RunRecordOptions& records, bool force)
{
    if (records.stateToSave)
        stateFile.emplace (*records.stateToSave, force);

    if (records.report)
        reportFile.emplace (*records.report, force);
}

void RunRecordFiles::commit (const RenderOptions& render, const PluginSettings& settings, const juce::Array<juce::var>& fileReports)
{
    if (stateFile)
        stateFile->write (stateBlock (settings));

    if (reportFile)
        writeReport (*reportFile, render, settings, fileReports);

    SignalCleanup::holdUntilExit();

    if (stateFile)
        stateFile->commit();

    if (reportFile)
        reportFile->commit();
}
