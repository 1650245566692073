/*
 * Filters audio in place with one of three fixed chains of JUCE filters, picked by mode. prepare()
 * designs the filters for the rate and must come before process(), which runs the chosen chain
 * over the block. The filters keep their memories between blocks until reset() clears those of one
 * mode.
 */
#include "JuceColourChains.h"

#include "ColourDesigns.h"

void JuceColourChains::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The designs take the rate as a sample value, as the engine holds it.
    const ColourDesigns designs (static_cast<double> (static_cast<float> (spec.sampleRate)));

    for (auto [set, design] : { std::pair { &rBell2k, &designs.rBell2k }, std::pair { &rBell120, &designs.rBell120 },
                                std::pair { &rBell15k, &designs.rBell15k }, std::pair { &rHighPass35, &designs.rHighPass35 },
                                std::pair { &rShelf10k, &designs.rShelf10k }, std::pair { &sShelf8k, &designs.sShelf8k },
                                std::pair { &oShelf8k, &designs.oShelf8k } })
    {
        set->reset();
        // prepare() makes one filter per channel, and they share the set's state object. The
        // coefficients are therefore written into that object, not swapped for another.
        set->prepare (spec);
        *set->state = *design;
    }

    for (auto [lowCut, cutoff] : { std::pair { &sLowCut25, designs.sLowCutHz }, std::pair { &oLowCut30, designs.oLowCutHz } })
    {
        lowCut->reset();
        lowCut->prepare (spec);
        lowCut->setType (juce::dsp::LinkwitzRileyFilterType::highpass);
        // Set after prepare(), because the filter works out its coefficients from the cutoff and
        // the rate it already holds.
        lowCut->setCutoffFrequency (cutoff);
    }
}

void JuceColourChains::process (int mode, const juce::dsp::AudioBlock<float>& block) noexcept
{
    // The context needs a block it may write to; this copy is only a view, so the caller's samples
    // are filtered.
    juce::dsp::AudioBlock<float> wet (block);
    const juce::dsp::ProcessContextReplacing<float> context (wet);

    switch (mode)
    {
        case 1:
            rBell2k.process (context);
            rBell120.process (context);
            rBell15k.process (context);
            rHighPass35.process (context);
            rShelf10k.process (context);
            break;
        case 2:
            sLowCut25.process (context);
            sShelf8k.process (context);
            break;
        case 3:
            oLowCut30.process (context);
            oShelf8k.process (context);
            break;
        default:
            break;
    }
}

// The other modes' filters keep their memories.
void JuceColourChains::reset (int mode) noexcept
{
    switch (mode)
    {
        case 1:
            for (auto* set : { &rBell2k, &rBell120, &rBell15k, &rHighPass35, &rShelf10k })
                set->reset();
            break;
        case 2:
            sLowCut25.reset();
            sShelf8k.reset();
            break;
        case 3:
            oLowCut30.reset();
            oShelf8k.reset();
            break;
        default:
            break;
    }
}
