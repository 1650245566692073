#pragma once

#include "presets/FactoryPresets.h"

// What a factory preset does, measured on the plug-in's processor with Oversample off: on the demo
// loop (synthesised, 44.1 kHz) the change of integrated loudness, true peak and peak-to-loudness
// ratio; on a 1 kHz sine at -12 dBFS (48 kHz) the total harmonic distortion.
struct PresetFigures
{
    double loudnessChangeLu, truePeakChangeDb, plrChangeLu, thdPercent;
};

PresetFigures measurePreset (const FactoryPreset& preset);

// `corvane-render presets`: a block of lines per factory preset (its name, purpose, settings and
// figures), then the user's presets.
void listPresets();

// The user's presets, one line each, marked as the user's; a problem with their folder goes to stderr.
void listUserPresets();
