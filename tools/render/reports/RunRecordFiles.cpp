#include "reports/RunRecordFiles.h"

#include "reports/JsonReport.h"

RunRecordFiles::RunRecordFiles (const RenderOptions& optionsToUse) : options (optionsToUse)
{
    if (options.stateToSave)
        stateFile.emplace (*options.stateToSave, options.force);

    if (options.report)
        reportFile.emplace (*options.report, options.force);
}

void RunRecordFiles::commit (const PluginSettings& settings, const juce::Array<juce::var>& fileReports)
{
    if (stateFile)
        stateFile->write (stateBlock (settings));

    if (reportFile)
        writeReport (*reportFile, options, settings, fileReports);

    SignalCleanup::holdUntilExit();

    if (stateFile)
        stateFile->commit();

    if (reportFile)
        reportFile->commit();
}
