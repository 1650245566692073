#pragma once

#include "FactoryPresets.h"

// What a factory preset does, measured on the plug-in's processor with Oversample off: on the demo
// loop (synthesised, 44.1 kHz) the change of integrated loudness, true peak and peak-to-loudness
// ratio; on a 1 kHz sine at -12 dBFS (48 kHz) the total harmonic distortion.
struct PresetFigures
{
    double loudnessChangeLu, truePeakChangeDb, plrChangeLu, thdPercent;
};

PresetFigures measurePreset (const FactoryPreset& preset);

// `corvane-render presets`: one line per preset, its name, two or more spaces, its purpose and figures.
void listPresets();
