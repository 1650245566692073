#pragma once

#include "audition/AuditionCommand.h"
#include "batch/BatchRender.h"
#include "cli/HelpText.h"
#include "compare/CompareCommand.h"
#include "demo/DemoLoopCommand.h"
#include "plots/PlotCommand.h"
#include "render/RenderCommand.h"
#include "sweep/SweepRender.h"

#include <juce_core/juce_core.h>

#include <variant>

// The commands that take no options.
struct HelpRequest { HelpTopic topic; };
struct VersionRequest {};
struct PresetListRequest {};

// One command with its own options: a variant, so that no command can read options another one
// was given, and which one was asked for is said once.
using Invocation = std::variant<HelpRequest, VersionRequest, PresetListRequest, PlotOptions, DemoLoopOptions,
                                SingleRenderOptions, BatchRunOptions, SweepOptions, CompareOptions, AuditionOptions>;

// Throws UsageError for anything malformed; parameter IDs and values are checked later,
// against the processor itself.
Invocation parseCommandLine (const juce::StringArray& arguments);
