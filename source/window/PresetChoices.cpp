/*
 * Lists the presets on offer, applies one, and tells whether the settings still match it. The
 * functions keep no state of their own: load() and useCurrentSettingsAs() leave a snapshot of the
 * settings in the processor's presetInUse, and isChanged() later compares the current values with
 * it. Settings and parameterTable are walked by the same index, so their orders must agree.
 */
#include "window/PresetChoices.h"

#include "Parameters.h"
#include "presets/FactoryPresets.h"

namespace
{
    using Kind = PresetChoices::PresetInUse::Kind;

    EditHistory::Settings defaults()
    {
        EditHistory::Settings settings {};

        for (size_t i = 0; i < settings.size(); ++i)
            settings[i] = parameterTable[i].defaultValue;

        return settings;
    }
}

PresetChoices::Offered PresetChoices::offered (const juce::File& userFolder)
{
    Offered result;

    // Factory presets go in first; the bar's menu depends on that to split its two sections.
    for (const auto& preset : factoryPresets())
        result.choices.push_back ({ Kind::factory, preset.name, {} });

    auto listing = UserPresets::list (userFolder);
    // Passed on beside whatever presets were listed, so a problem does not hide them.
    result.problem = listing.problem;

    for (auto& preset : listing.presets)
        if (findFactoryPreset (preset.name) == nullptr)
            result.choices.push_back ({ Kind::user, preset.name, preset.file });

    return result;
}

juce::Result PresetChoices::load (HalvekAudioProcessor& processor, const Choice& choice)
{
    if (choice.kind == Kind::factory)
    {
        const auto* preset = findFactoryPreset (choice.name);
        jassert (preset != nullptr);
        processor.editHistory.recordAsOneStep ([&] { applyFactoryPreset (processor, *preset); return true; });
    }
    else if (const auto loaded = UserPresets::load (processor, choice.file); loaded.failed())
    {
        return loaded;
    }

    // Only after the new values are in place, as the snapshot is taken from the processor. A
    // failed load has already returned, leaving the old one.
    useCurrentSettingsAs (processor, choice.kind, choice.name);
    return juce::Result::ok();
}

void PresetChoices::useCurrentSettingsAs (HalvekAudioProcessor& processor, PresetInUse::Kind kind, const juce::String& name)
{
    processor.presetInUse = { kind, name, processor.editHistory.currentSettings() };
}

juce::String PresetChoices::nameOf (const PresetInUse& inUse)
{
    return inUse.kind == Kind::none ? juce::String ("Default") : inUse.name;
}

bool PresetChoices::isChanged (HalvekAudioProcessor& processor)
{
    const auto& inUse = processor.presetInUse;
    const auto reference = inUse.kind == Kind::none ? defaults() : inUse.settings;
    const auto current = processor.editHistory.currentSettings();

    for (size_t i = 0; i < current.size(); ++i)
    {
        const auto& facts = parameterTable[i];

        // With an interval of 0.1 and a reference of 1.0, 1.04 still counts as equal and 1.06 as
        // changed.
        if (oversampleID != facts.id && std::abs (current[i] - reference[i]) >= facts.interval / 2.0f)
            return true;
    }

    return false;
}

// Returns a reference into the list, so the list must outlive its use, and it must not be empty.
const PresetChoices::Choice& PresetChoices::step (const std::vector<Choice>& choices, const PresetInUse& from, int delta)
{
    jassert (! choices.empty());
    const auto count = static_cast<int> (choices.size());
    const auto inUse = std::find_if (choices.begin(), choices.end(), [&] (const Choice& c) { return c.isInUse (from); });

    if (inUse == choices.end())
        return choices[static_cast<size_t> (delta > 0 ? 0 : count - 1)];

    const auto index = static_cast<int> (inUse - choices.begin());
    // The remainder of a negative number is negative in C++, hence the added count: of 5 choices,
    // one back from index 0 gives (-1 + 5) % 5 = 4, and one on from 4 gives 0.
    return choices[static_cast<size_t> (((index + delta) % count + count) % count)];
}
