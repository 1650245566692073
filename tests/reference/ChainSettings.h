#pragma once

#include "PluginProcessor.h"

// One setting of the seven parameters, in their plain units, for the plug-in and the baseline alike.
struct ChainSettings
{
    float input = 0.0f, drive = 6.0f, texture = 50.0f, colour = 0.0f, oversample = 0.0f, mix = 100.0f, output = 0.0f;

    // Through the parameter tree, as a host would set them.
    void applyTo (HalvekAudioProcessor& processor) const;

    // Straight into an engine's parameter copies.
    void applyTo (CorvaneMastering<float>& engine) const;

    // What an engine's copies hold, e.g. a processor's after its parameters rounded the values.
    static ChainSettings of (const CorvaneMastering<float>& engine);
};
