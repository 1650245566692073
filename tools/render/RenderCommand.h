#pragma once

#include "CommandLine.h"

// Renders options.input into options.output and prints the summary line on stdout.
// Throws UsageError or RenderFailure; on any failure no output file is created or changed.
void runRender (const RenderOptions& options);
