#pragma once

#include "RenderSettings.h"
#include "SafeOutputFile.h"

// The --save-state and --report files of a run. They are opened before anything renders, so that
// an existing file without --force stops the run at once, and written at the end.
class StateAndReportFiles
{
public:
    explicit StateAndReportFiles (const RenderOptions& options);

    // Writes the state and the report of these files, then holds SIGINT and SIGTERM until the
    // program ends and moves both into place: anything committed after this joins the same set.
    void commit (const RenderSettings& settings, const juce::Array<juce::var>& fileReports);

private:
    const RenderOptions& options;
    std::optional<SafeOutputFile> stateFile, reportFile;
};
