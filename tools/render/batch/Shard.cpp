/*
 * Turns the K/N text of --shard into a Shard, or throws UsageError before either number can reach
 * the arithmetic in Shard::contains.
 */
#include "batch/Shard.h"

#include "terminal/Failures.h"

Shard parseShard (const juce::String& text)
{
    const auto isWholeNumber = [] (const juce::String& part) { return part.isNotEmpty() && part.length() <= 6 && part.containsOnly ("0123456789"); };
    const auto index = text.upToFirstOccurrenceOf ("/", false, false);
    const auto count = text.fromFirstOccurrenceOf ("/", false, false);

    // N = 0 needs no test of its own: K is at least 1 and at most N, so contains never divides by
    // zero.
    if (! text.containsChar ('/') || ! isWholeNumber (index) || ! isWholeNumber (count)
        || index.getIntValue() < 1 || count.getIntValue() > Shard::maxCount || index.getIntValue() > count.getIntValue())
        throw UsageError ("--shard wants K/N, the K-th of N shares of the jobs, 1 <= K <= N <= " + juce::String (Shard::maxCount)
                          + ", not '" + text + "'");

    return { index.getIntValue(), count.getIntValue() };
}
