#pragma once

#include "options/RenderOptions.h"
#include "reports/RenderResult.h"

// --report: what a run did, as JSON for scripts. The figures are those of the summary lines, at
// full precision; a figure that cannot be measured, or is -inf, is null.

// The four figures, null where unmeasurable.
juce::var loudnessOf (const LoudnessFigures& figures);

// Every parameter as the plug-in shows it, after the state and the values.
juce::var parametersOf (const PluginSettings& settings);

// One rendered file.
juce::var fileReport (const RenderResult& rendered);

// A file of a batch that failed, and why.
juce::var failedFileReport (const juce::File& input, const juce::String& reason);

// Where the report gives the parameters: once for the whole run, or in each file's entry alone.
enum class ReportedParameters { ofTheRun, perFile };

// Writes the settings used and the files into the report's temporary file; throws RenderFailure
// if it cannot.
void writeReport (SafeOutputFile& reportFile, const RenderOptions& render, const PluginSettings& settings,
                  const juce::Array<juce::var>& files, ReportedParameters parameters);
