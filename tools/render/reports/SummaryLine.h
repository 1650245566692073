#pragma once

#include "reports/RenderResult.h"

// A loudness figure as the summary shows it: one decimal, "-inf" for digital silence,
// "unmeasurable" where there is no figure.
juce::String figureText (double value);

// The one line that tells what a render did: format, length, loudness, range, true and sample
// peak of input and output, the matching gain, the latency removed and the speed.
juce::String summaryLine (const RenderResult& rendered);

// What the user should know about the result: --match-loudness's warnings, and clipping in an
// integer output. One line each, without the "warning: " in front.
juce::StringArray renderWarnings (const RenderResult& rendered);

// Of those, the one for a float or lossy input that the output's format takes at 24 bits: the
// same for every such file, so a batch gives it once.
juce::String floatAs24BitsWarning (const RenderResult& rendered);
