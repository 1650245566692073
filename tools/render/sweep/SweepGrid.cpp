#include "sweep/SweepGrid.h"

#include "terminal/Failures.h"
#include "settings/TypedValues.h"
#include "PluginProcessor.h"

#include <cmath>
#include <set>

namespace
{
    std::optional<double> numberIn (const juce::String& text)
    {
        const auto value = decimalNumber (text);
        return value && std::isfinite (*value) ? value : std::nullopt;
    }

    // Refuses a value that the parameter's range would clamp, naming it as given: a range's ends
    // are checked before the values between are computed from them (1e308 would print as inf).
    void requireWithinRange (HalvekAudioProcessor& processor, const juce::String& id, const juce::String& value, const juce::String& vary)
    {
        if (const auto note = applySetting (processor, id, value); note.isNotEmpty())
            throw UsageError ("--vary " + vary + ": " + note.upToFirstOccurrenceOf (";", false, false));
    }

    // FROM:TO:STEP, the values from FROM up to TO; the step has to land on TO exactly, so that the
    // grid holds the ends the user named.
    juce::StringArray rangeValues (const juce::String& vary, const juce::String& id, const juce::String& range)
    {
        juce::StringArray parts;
        parts.addTokens (range, ":", {});

        const auto from = numberIn (parts[0]), to = numberIn (parts[1]), step = numberIn (parts[2]);

        if (parts.size() != 3 || ! from || ! to || ! step)
            throw UsageError ("--vary " + vary + ": a range is FROM:TO:STEP, three numbers");

        HalvekAudioProcessor processor;

        for (const auto& end : { parts[0], parts[1] })
            requireWithinRange (processor, id, end.trim(), vary);

        if (! (*step > 0.0) || *to < *from)
            throw UsageError ("--vary " + vary + ": the step must be above 0 and TO not below FROM");

        const auto steps = (*to - *from) / *step;

        if (steps > static_cast<double> (SweepGrid::largest))
            throw UsageError ("--vary " + vary + ": more than " + juce::String (SweepGrid::largest) + " values");

        if (std::abs (steps - std::round (steps)) > 1.0e-6)
            throw UsageError ("--vary " + vary + ": steps of " + parts[2] + " from " + parts[0] + " do not land on " + parts[1]);

        juce::StringArray values;

        for (int i = 0; i <= juce::roundToInt (steps); ++i)
            values.add (juce::String (std::round ((*from + i * *step) * 1.0e6) / 1.0e6));

        return values;
    }

    // Every value on a processor: the same checks as --set, and a value the range would clamp,
    // or the parameter's steps would move, is refused rather than quietly changed. Two values are
    // the same when the parameter takes them alike ("-0" and "0", "6" and "6 dB").
    void checkValues (const SweepAxis& axis, const juce::String& vary)
    {
        HalvekAudioProcessor processor;
        std::set<float> taken;

        for (const auto& value : axis.values)
        {
            requireWithinRange (processor, axis.id, value, vary);

            const auto* parameter = processor.valueTreeState.getParameter (axis.id);
            const auto& range = parameter->getNormalisableRange();

            if (const auto number = numberIn (value); number && std::abs (range.snapToLegalValue (static_cast<float> (*number)) - *number) > 1.0e-4)
                throw UsageError ("--vary " + vary + ": " + value + " is not a step of " + juce::String (range.interval) + " of " + axis.id);

            if (! taken.insert (parameter->getValue()).second)
                throw UsageError ("--vary " + vary + ": a value is there twice ('" + value + "')");
        }
    }

    SweepAxis parseAxis (const juce::String& vary)
    {
        const auto equals = vary.indexOfChar ('=');

        if (equals <= 0 || equals == vary.length() - 1)
            throw UsageError ("--vary wants ID=FROM:TO:STEP or ID=V1,V2,..., not '" + vary + "'");

        SweepAxis axis { vary.substring (0, equals), {} };
        const auto values = vary.substring (equals + 1);

        if (values.containsChar (':'))
            axis.values = rangeValues (vary, axis.id, values);
        else
            axis.values.addTokens (values, ",", {});

        axis.values.trim();

        if (axis.values.contains ({}))
            throw UsageError ("--vary " + vary + ": an empty value");

        checkValues (axis, vary);
        return axis;
    }
}

// The product of the axis lengths: 3 and 4 values make 12 points. A grid without axes has size 1,
// the single point with nothing varied.
size_t SweepGrid::size() const
{
    size_t count = 1;

    for (const auto& axis : axes)
        count *= static_cast<size_t> (axis.values.size());

    return count;
}

// Reads the index as a number with one digit per axis, the last axis changing fastest. With 3 and
// 4 values, index 6 gives 6 % 4 = 2 for the last axis, then 6 / 4 = 1 for the first: {1, 2}. The
// index must be below size(), or the first axis wraps round.
std::vector<size_t> SweepGrid::coordinatesOf (size_t index) const
{
    std::vector<size_t> coordinates (axes.size());

    // The test comes before the decrement, so the unsigned counter reaches axis 0 and stops there.
    for (auto axis = axes.size(); axis-- > 0;)
    {
        const auto count = static_cast<size_t> (axes[axis].values.size());
        coordinates[axis] = index % count;
        index /= count;
    }

    return coordinates;
}

// The pairs come in axis order and have the form of PluginSettings::values.
std::vector<std::pair<juce::String, juce::String>> SweepGrid::settingsAt (size_t index) const
{
    const auto coordinates = coordinatesOf (index);
    std::vector<std::pair<juce::String, juce::String>> settings;

    for (size_t axis = 0; axis < axes.size(); ++axis)
        settings.emplace_back (axes[axis].id, axes[axis].values[static_cast<int> (coordinates[axis])]);

    return settings;
}

SweepGrid parseSweepGrid (const juce::StringArray& varied)
{
    SweepGrid grid;
    juce::StringArray sizes;

    for (const auto& vary : varied)
    {
        auto axis = parseAxis (vary);

        // A second axis for the same ID would override the first at each point, so it is refused.
        for (const auto& earlier : grid.axes)
            if (earlier.id == axis.id)
                throw UsageError ("--vary " + vary + ": " + axis.id + " is already varied");

        // Kept for the error message, which shows the length of each axis so far.
        sizes.add (axis.id + " " + juce::String (axis.values.size()));
        grid.axes.push_back (std::move (axis));

        // Checked as it grows, so that the product cannot overflow.
        if (grid.size() > SweepGrid::largest)
            throw UsageError ("the grid has more than " + juce::String (SweepGrid::largest) + " settings (" + sizes.joinIntoString (" x ")
                              + "); vary fewer values");
    }

    return grid;
}
