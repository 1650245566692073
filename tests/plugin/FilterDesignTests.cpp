/*
 * Pins the frequency response of the colour filters and low cuts at 48 kHz, by two routes. The
 * designed coefficients are asked for their gain at a few frequencies, whereas the low cuts are
 * run as real filters over a sine and their output level is measured. Both take their filters or
 * cutoffs from a ColourDesigns built for 48 kHz.
 */
#include "ColourDesigns.h"
#include "lanes/LaneFilterCascade.h"
#include "lanes/LaneLinkwitzRiley.h"

#include <gtest/gtest.h>

namespace
{
    struct MagnitudeCase
    {
        const char* name;
        // A pointer to member, so that one table can name different filters; designs.*c.filter
        // then applies it to the instance.
        ColourDesigns::Coefficients ColourDesigns::*filter;
        double frequency, expectedDecibels;
    };

    TEST (FilterDesign, MagnitudesAtFortyEightKilohertz)
    {
        const MagnitudeCase cases[] = {
            { "rBell2k", &ColourDesigns::rBell2k, 2000, 0.2 },
            { "rBell120", &ColourDesigns::rBell120, 120, -0.2 },
            { "rBell15k", &ColourDesigns::rBell15k, 15000, 0.5 },
            { "rShelf10k", &ColourDesigns::rShelf10k, 10000, -0.5 },
            { "rShelf10k", &ColourDesigns::rShelf10k, 20000, -0.99 },
            { "rHighPass35", &ColourDesigns::rHighPass35, 35, -1.41 },
            { "rHighPass35", &ColourDesigns::rHighPass35, 20, -9.29 },
            { "sShelf8k", &ColourDesigns::sShelf8k, 8000, -1.0 },
            { "oShelf8k", &ColourDesigns::oShelf8k, 8000, -2.0 },
        };

        const ColourDesigns designs (48000.0);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.frequency) + " Hz");
            const auto magnitude = (designs.*c.filter).getMagnitudeForFrequency (c.frequency, 48000.0);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitude), c.expectedDecibels, 0.01);
        }
    }

    TEST (FilterDesign, LowCutsAreSixDecibelsDownAtTheirCutoff)
    {
        const ColourDesigns designs (48000.0);

        for (const auto cutoff : { designs.sLowCutHz, designs.oLowCutHz })
        {
            SCOPED_TRACE (cutoff);
            LaneFilterCascade<LaneLinkwitzRileyHighPass> lowCut;
            lowCut.reset();
            lowCut.filter<0>().setCutoffFrequency (cutoff, 48000.0);

            juce::AudioBuffer<float> sine (1, 48000);
            for (int i = 0; i < sine.getNumSamples(); ++i)
                sine.setSample (0, i, std::sin ((float) (juce::MathConstants<double>::twoPi * cutoff * i / 48000.0)));

            lowCut.process (juce::dsp::AudioBlock<float> (sine));
            // The first 24000 samples are left out so that the filter's start-up transient does
            // not count. A sine's RMS times sqrt 2 is its peak, and the input peaks at 1, so half
            // the amplitude reads as 20 log10 (0.5) = -6.02 dB.
            const auto settled = sine.getRMSLevel (0, 24000, 24000) * juce::MathConstants<float>::sqrt2;
            EXPECT_NEAR (juce::Decibels::gainToDecibels (settled), -6.02f, 0.05f);
        }
    }
}
