#pragma once

#include "PluginProcessor.h"

#include <vector>

// The user's own presets: .vstpreset files in the per-user VST3 preset folder, where VST3 hosts
// list them too, in the format of the factory ones. Like those, a preset sets every parameter but
// Oversample. Nothing here shows anything: each failure is one sentence for the caller to show,
// and a failed save leaves no file and harms none. Names follow PresetName's rule.
namespace UserPresets
{
    inline constexpr int mostListed = 1000;             // more are left out, and the listing says so
    inline constexpr int mostEntriesLookedAt = 100000;  // bounds the time a huge folder takes
    inline constexpr size_t largestFile = 64 * 1024;    // a preset of this plug-in is under 1 KiB

    struct Preset
    {
        juce::String name; // the file's name without ".vstpreset"
        juce::File file;
    };

    struct Listing
    {
        std::vector<Preset> presets; // in natural name order, letter case aside
        juce::String problem;        // why the list is empty or short, or empty
    };

    // Linux ~/.vst3/presets/Halvek/Corvane Mastering Tape Saturator, Windows
    // %USERPROFILE%\Documents\VST3 Presets\Halvek\Corvane Mastering Tape Saturator, macOS
    // ~/Library/Audio/Presets/Halvek/Corvane Mastering Tape Saturator. It may not exist yet.
    juce::File folder();

    // The presets in the folder; a missing folder is an empty list with no problem.
    Listing list (const juce::File& presetFolder = folder());

    // Where the preset of that name lives (or would).
    juce::File fileOf (const juce::String& name, const juce::File& presetFolder = folder());

    // The bytes of a .vstpreset file as a preset: a state block of the plug-in without Oversample,
    // which the plug-in's guarded restore takes; fails with the reason when they are damaged.
    juce::Result parse (const juce::MemoryBlock& fileBytes, juce::MemoryBlock& preset);

    // The preset in a .vstpreset file as a state block of the plug-in without Oversample; fails
    // with the reason when the file cannot be read, is larger than largestFile or is damaged.
    juce::Result read (const juce::File& file, juce::MemoryBlock& preset);

    // Reads the file and gives the preset to the processor; nothing changes on failure.
    juce::Result load (HalvekAudioProcessor& processor, const juce::File& file);

    // The .vstpreset file of a state block the plug-in saved, Oversample taken out.
    juce::MemoryBlock presetFileOf (const juce::MemoryBlock& state);

    enum class IfExists { refuse, replace };

    // Writes the processor's settings as the preset of that name, through a temporary file in the
    // folder (made if missing) renamed over the target.
    juce::Result save (HalvekAudioProcessor& processor, const juce::String& name, IfExists ifExists,
                       const juce::File& presetFolder = folder());

    juce::Result remove (const juce::String& name, const juce::File& presetFolder = folder());
}
