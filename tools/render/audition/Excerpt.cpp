/*
 * Decodes the input once for its length and short-term loudness, then picks the frames the page
 * plays. surveyInput comes first, and chooseExcerpt works from its survey without opening the file
 * again. A given span is taken as asked, the loudest window is searched for only in an input
 * longer than that window, and otherwise the whole input is used; the result then has to pass the
 * length limits. Positions are whole frames, so comparisons with the input's end are exact.
 */
#include "audition/Excerpt.h"

#include "compare/ShortTermLoudness.h"
#include "files/AudioInput.h"
#include "terminal/Failures.h"

#include <utility>

namespace
{
    // A number of frames and a time, in seconds with as many decimals (at least one) as tell them
    // apart: 70.02 s and 70.00 s, not 70.0 s twice.
    std::pair<juce::String, juce::String> secondsApart (juce::int64 frames, double seconds, double sampleRate)
    {
        const auto framesSeconds = static_cast<double> (frames) / sampleRate;
        int decimals = 1;

        // The limit of 7 ends the search for equal times. One frame at 192 kHz is 5.2
        // microseconds, which shows by the sixth decimal.
        while (decimals < 7 && juce::String (framesSeconds, decimals) == juce::String (seconds, decimals))
            ++decimals;

        return { juce::String (framesSeconds, decimals) + " s", juce::String (seconds, decimals) + " s" };
    }

    // The window of the readings that lie wholly inside it with the highest power sum. A reading
    // at t covers the 3 s before t, so a window from s holds those from s + 3 to s + 30.
    Excerpt loudestWindow (const InputSurvey& survey, juce::int64 window)
    {
        const auto& readings = survey.shortTerm;
        // The steps between a window's first and last reading, so a window holds span + 1
        // readings. Readings 0.1 s apart would give 270 steps and 271 readings. Rounding absorbs a
        // quotient that falls just short of a whole number.
        const auto span = static_cast<size_t> (std::lround ((defaultExcerptSeconds - ShortTermLoudness::windowSeconds) / ShortTermLoudness::intervalSeconds));
        const auto startOf = [&] (size_t reading)
        {
            const auto start = std::llround ((readings[reading].x - ShortTermLoudness::windowSeconds) * survey.sampleRate);
            // Keeps the window inside the input after rounding to a frame. The upper limit is
            // positive because chooseExcerpt calls this only for inputs longer than the window.
            return juce::jlimit<juce::int64> (0, survey.length - window, start);
        };

        Excerpt best { 0, window };
        // Starting below zero lets the first full window win even in silence, where the sum is 0.
        // If no window is ever complete, the excerpt stays at frame 0.
        double bestPower = -1.0, power = 0.0;

        for (size_t last = 0; last < readings.size(); ++last)
        {
            power += std::pow (10.0, readings[last].y / 10.0); // silence, -inf, adds nothing

            if (last < span)
                continue;

            const auto first = last - span;

            // The sum slides: the newest reading was added above and the one just before the
            // window leaves here. With a span of 270, reading 271 makes reading 1 the first and
            // drops reading 0.
            if (last > span)
                power -= std::pow (10.0, readings[first - 1].y / 10.0);

            // Later windows start later still, so the first that would run past the input's end
            // finishes the search. The 1e-9 s forgives rounding in the times.
            if (readings[first].x - ShortTermLoudness::windowSeconds + defaultExcerptSeconds > static_cast<double> (survey.length) / survey.sampleRate + 1.0e-9)
                break;

            // Adding and subtracting leaves tiny errors in the sum; the margin stops them from
            // letting a later, equally loud window replace the earliest.
            if (power > bestPower * (1.0 + 1.0e-12))
            {
                bestPower = power;
                best.start = startOf (first);
            }
        }

        return best;
    }
}

InputSurvey surveyInput (const juce::File& file)
{
    AudioInput input (file);
    InputSurvey survey { input.getSampleRate(), input.getNumChannels(), input.getSampleFormat(), 0, {} };
    ShortTermLoudness shortTerm (survey.numChannels, survey.sampleRate);
    juce::AudioBuffer<float> buffer (survey.numChannels, AudioInput::framesPerDecode);

    for (;;)
    {
        const auto decoded = input.read (buffer, AudioInput::framesPerDecode);
        shortTerm.add (buffer, decoded);
        survey.length += decoded;

        // A short read marks the end. An input that is an exact multiple of the block ends with a
        // read of 0 frames, which changes neither the length nor the loudness.
        if (decoded < AudioInput::framesPerDecode)
            break;
    }

    survey.shortTerm = shortTerm.readings();
    return survey;
}

Excerpt chooseExcerpt (const ExcerptRequest& request, const InputSurvey& survey)
{
    const auto rate = survey.sampleRate;
    const auto window = std::llround (defaultExcerptSeconds * rate);
    Excerpt excerpt { 0, survey.length };

    if (request.kind == ExcerptRequest::Kind::span)
    {
        // Start and length are rounded separately, and the sum of the two is checked: at 44.1 kHz,
        // 60 s and 15 s give 2646000 and 661500, so the input needs at least 3307500 frames.
        excerpt = { std::llround (request.startSeconds * rate), std::llround (request.lengthSeconds * rate) };

        if (excerpt.start + excerpt.length > survey.length)
        {
            const auto [end, inputEnd] = secondsApart (excerpt.start + excerpt.length, static_cast<double> (survey.length) / rate, rate);
            throw RenderFailure ("the excerpt ends at " + end + ", after the input's end at " + inputEnd);
        }
    }
    else if (request.kind == ExcerptRequest::Kind::loudest && survey.length > window)
    {
        excerpt = loudestWindow (survey, window);
    }

    // Half a frame of tolerance covers the rounding of a request to whole frames. An empty input,
    // with length 0, is refused here too.
    if (static_cast<double> (excerpt.length) < shortestExcerptSeconds * rate - 0.5)
    {
        const auto [length, shortest] = secondsApart (excerpt.length, shortestExcerptSeconds, rate);
        throw RenderFailure ("the excerpt is " + length + " long; an audition needs at least " + shortest);
    }

    if (static_cast<double> (excerpt.length) > longestExcerptSeconds * rate + 0.5)
        throw RenderFailure ("the excerpt is " + secondsApart (excerpt.length, longestExcerptSeconds, rate).first
                             + " long; an audition plays at most " + juce::String (longestExcerptSeconds / 60.0, 0)
                             + " minutes (choose one with --excerpt START:LENGTH)");

    return excerpt;
}
