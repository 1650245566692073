#pragma once

#include <juce_dsp/juce_dsp.h>

// The colour chains built from JUCE's own filters, as the engine ran them before its lane filters:
// the reference those must match bit for bit, and the baseline's filters.
class JuceColourChains
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Filters the block in place with chain mode (1 "R", 2 "S", 3 "O"; anything else passes).
    void process (int mode, const juce::dsp::AudioBlock<float>& block) noexcept;

    // Clears the memories of chain mode's filters.
    void reset (int mode) noexcept;

private:
    using IIRSet = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    using LowCut = juce::dsp::LinkwitzRileyFilter<float>;

    IIRSet rBell2k, rBell120, rBell15k, rHighPass35, rShelf10k, sShelf8k, oShelf8k;
    LowCut sLowCut25, oLowCut30;
};
