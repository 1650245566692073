#pragma once

#include "render/RenderCommand.h"

// Renders with the settings' Output moved until the output lands on options.targetLufs (see
// aimAtLoudness); renderOnce makes one complete render, its files pending. The result holds the
// settings of the render kept, Output included, and the target reached; written is the output's
// sample format, which may clip.
RenderResult renderToTarget (const RenderOptions& options, const PluginSettings& settings, SampleFormat written,
                             const std::function<RenderResult (const PluginSettings&)>& renderOnce);
