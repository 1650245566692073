#pragma once

#include <juce_core/juce_core.h>

// The window's last size, as a scale of its size at 100 %, kept for new instances in a per-user
// settings file: Linux $XDG_CONFIG_HOME (~/.config), Windows %APPDATA%, macOS
// ~/Library/Application Support, each under Halvek/Corvane Mastering Tape Saturator/window.settings.
// The file is outside input: anything but a sane small file reads as 100 %.
namespace WindowScale
{
    juce::File settingsFile();

    // Within the window's limits; anything else (NaN included) is 100 %.
    float sanitised (float scale);

    float remembered (const juce::File& file = settingsFile());

    // Rewrites the file whole (a temporary file renamed over it); false when that failed, which
    // costs only the memory of the size.
    bool remember (float scale, const juce::File& file = settingsFile());
}
