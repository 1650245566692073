#include "ColourDesigns.h"

namespace
{
    float dbToGain (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }
}

ColourDesigns::ColourDesigns (double fs)
{
    // A design at or above half the sample rate is unstable and fills the audio with NaN; at rates
    // below about 30 kHz the highest bands move just under that limit instead.
    const auto designable = [fs] (double frequency) { return static_cast<float> (std::min (frequency, 0.49 * fs)); };

    rBell2k = *Coefficients::makePeakFilter (fs, designable (2000), 0.35f, dbToGain (0.2f));
    rBell120 = *Coefficients::makePeakFilter (fs, designable (120), 1.1f, dbToGain (-0.2f));
    rBell15k = *Coefficients::makePeakFilter (fs, designable (15000), 0.8f, dbToGain (0.5f));
    rHighPass35 = *Coefficients::makeHighPass (fs, designable (35), 0.85f);
    rShelf10k = *Coefficients::makeHighShelf (fs, designable (10000), 0.707f, dbToGain (-1.0f));
    sShelf8k = *Coefficients::makeHighShelf (fs, designable (8000), 0.4f, dbToGain (-2.0f));
    oShelf8k = *Coefficients::makeHighShelf (fs, designable (8000), 0.4f, dbToGain (-4.0f));
}
