#pragma once

#include "files/SafeOutputFile.h"
#include "reports/JsonReport.h"
#include "options/RenderOptions.h"
#include "settings/PluginSettings.h"

// The --save-state, --save-preset and --report files of a run. They are opened before anything renders, so that
// an existing file without --force stops the run at once, and written at the end.
class RunRecordFiles
{
public:
    RunRecordFiles (const RunRecordOptions& records, bool force);

    // Writes the state, the preset and the report of the run's renders into these files, then holds SIGINT and
    // SIGTERM until the program ends and moves them into place: anything committed after this
    // joins the same set.
    void commit (const RenderOptions& render, const PluginSettings& settings, const juce::Array<juce::var>& fileReports,
                 ReportedParameters parameters = ReportedParameters::ofTheRun);

private:
    std::optional<SafeOutputFile> stateFile, presetFile, reportFile;
};
