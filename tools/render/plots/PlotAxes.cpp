/*
 * Builds the axis descriptions that the plot canvas draws, and the texts that name parameters and
 * their values. The axis functions fill in a range, tick positions and a function that formats a
 * tick; fittedAxis works out its range and step from data and leaves the rest to linearAxis. The
 * parameter texts come from the plug-in's own table of facts, so names and units are not repeated
 * here.
 */
#include "plots/PlotAxes.h"

#include "Parameters.h"

#include <limits>

namespace
{
    // The multiples of step within the range, not steps counted from minimum: 0.5 to 10.5 by 1
    // gives 1 to 10. Each value is a whole number times step, so rounding errors do not add up,
    // and the small slack keeps a tick that lies on either end. step must be above zero.
    std::vector<double> steps (double minimum, double maximum, double step)
    {
        std::vector<double> values;

        for (auto i = std::ceil (minimum / step - 1.0e-9); i * step <= maximum + 1.0e-9 * step; i += 1.0)
            values.push_back (i * step);

        return values;
    }
}

PlotAxis linearAxis (const juce::String& label, double minimum, double maximum,
                     double labelStep, double minorStep, int decimals)
{
    PlotAxis axis;
    axis.label = label;
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.labelledTicks = steps (minimum, maximum, labelStep);
    axis.minorTicks = steps (minimum, maximum, minorStep);
    axis.tickText = [decimals] (double value)
    {
        // No "-0" at the origin.
        return std::abs (value) < 1.0e-9 ? juce::String ("0") : juce::String (value, decimals);
    };
    return axis;
}

PlotAxis frequencyAxis (double minimum, double maximum)
{
    PlotAxis axis;
    axis.label = "Frequency (Hz)";
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.logarithmic = true;

    // Decades start at 1 Hz, so nothing below that gets a tick. For 10 to 22000 the labels run 10,
    // 20, 50 up to 10k and 20k.
    for (double decade = 1.0; decade <= maximum; decade *= 10.0)
    {
        for (auto multiple : { 1.0, 2.0, 5.0 })
            if (const auto value = decade * multiple; value >= minimum && value <= maximum)
                axis.labelledTicks.push_back (value);

        for (auto multiple : { 3.0, 4.0, 6.0, 7.0, 8.0, 9.0 })
            if (const auto value = decade * multiple; value >= minimum && value <= maximum)
                axis.minorTicks.push_back (value);
    }

    axis.tickText = [] (double value)
    {
        return value >= 1000.0 ? juce::String (value / 1000.0) + "k" : juce::String (value);
    };
    return axis;
}

PlotAxis fittedAxis (const juce::String& label, const std::vector<double>& values, bool padded)
{
    auto lowest = std::numeric_limits<double>::infinity(), highest = -lowest;

    for (const auto value : values)
        if (std::isfinite (value))
        {
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }

    // Still infinite when there was no finite value to take; the axis then starts from 0.
    if (! std::isfinite (lowest))
        lowest = highest = 0.0;

    // Flat data still needs a span to draw in.
    const auto span = std::max (highest - lowest, 1.0);
    // The power of ten at or below a fifth of the span. The loop takes the first of 1, 2, 5 or 10
    // times it that divides the span into at most six steps: a span of 10 gives magnitude 1, and 2
    // is chosen for five steps. 10 fits whenever the others do not.
    const auto magnitude = std::pow (10.0, std::floor (std::log10 (span / 5.0)));
    auto step = magnitude;

    for (const auto multiple : { 1.0, 2.0, 5.0, 10.0 })
        if (span / (multiple * magnitude) <= 6.0)
        {
            step = multiple * magnitude;
            break;
        }

    // Values from 0 to 10 with step 2 give -1 to 11 with the padding, rounded outwards to -2 and
    // 12.
    const auto minimum = padded ? std::floor ((lowest - 0.1 * span) / step) * step : lowest;
    const auto maximum = padded ? std::ceil ((highest + 0.1 * span) / step) * step : std::max (highest, lowest + span);
    const auto decimals = step >= 1.0 ? 0 : static_cast<int> (std::ceil (-std::log10 (step) - 1.0e-9));
    return linearAxis (label, minimum, maximum, step, step / 2.0, decimals);
}

juce::String parameterAxisLabel (const juce::String& id)
{
    const auto& facts = parameterFacts (id);
    // The unit carries its own leading space where it follows a value, which would look wrong
    // inside the brackets.
    const auto unit = juce::String (facts.unit).trim();
    return juce::String (facts.name) + (unit.isEmpty() ? "" : " (" + unit + ")");
}

juce::String parameterValueText (const juce::String& id, float value)
{
    const auto& facts = parameterFacts (id);
    return parameterValueText (id, facts.isChoice() ? ParameterText::fromChoice (value, facts.choices()) : ParameterText::fromNumber (value));
}

juce::String parameterValueText (const juce::String& id, const juce::String& hostText)
{
    const auto& facts = parameterFacts (id);
    return juce::String (facts.name) + " " + hostText + facts.unit;
}
