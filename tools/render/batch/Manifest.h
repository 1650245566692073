#pragma once

#include "batch/BatchPlan.h"

// --manifest FILE: a catalogue as a job list, one job a line, tab-separated: input, output, then
// the job's own settings as ID=VALUE. Lines end in LF or CRLF; a byte-order mark is skipped. Lines
// starting with '#' and blank lines are ignored; relative paths are relative to the manifest's
// folder. A manifest is outside input, so it is bounded (the limits are inclusive).
struct ManifestLimits
{
    static constexpr size_t maxBytes = 16 << 20;
    static constexpr int maxLines = 100000;
    static constexpr int maxLineBytes = 16384;
};

// Every job of the manifest, in file order, each line checked (strict UTF-8 without control
// characters but the tab, its columns, the output's format, each ID and value against the
// processor, outputs written twice or over the manifest or an input of any line) before anything
// renders. Throws UsageError for a manifest too large or too long, or naming the first bad line
// and what is wrong; RenderFailure when the file cannot be read.
std::vector<BatchItem> readManifest (const juce::File& manifest);
