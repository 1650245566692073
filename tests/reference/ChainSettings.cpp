/*
 * Carries the seven settings from the struct to a processor's parameters or an engine's atomics,
 * and back from an engine.
 */
#include "ChainSettings.h"

#include "Parameters.h"

void ChainSettings::applyTo (HalvekAudioProcessor& processor) const
{
    // Paired with parameterIDs by index, so both lists must keep the same order.
    const std::array<float, 7> values { input, drive, texture, colour, oversample, mix, output };

    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = processor.valueTreeState.getParameter (*parameterIDs[i]);
        // The host call takes 0 to 1, so the plain value is converted through the parameter's own
        // range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
    }
}

void ChainSettings::applyTo (CorvaneMastering<float>& engine) const
{
    // Holds pointers because atomics cannot be copied.
    const std::array<std::pair<std::atomic<float>*, float>, 7> copies { { { &engine.input, input }, { &engine.drive, drive },
                                                                          { &engine.texture, texture }, { &engine.color, colour },
                                                                          { &engine.oversample, oversample }, { &engine.mix, mix },
                                                                          { &engine.output, output } } };

    for (const auto& [copy, value] : copies)
        copy->store (value, std::memory_order_relaxed);
}

ChainSettings ChainSettings::of (const CorvaneMastering<float>& engine)
{
    const auto load = [] (const std::atomic<float>& copy) { return copy.load (std::memory_order_relaxed); };
    // Filled by position, so the order must follow the struct's field declarations; swapped floats
    // would still compile.
    return { load (engine.input), load (engine.drive), load (engine.texture), load (engine.color),
             load (engine.oversample), load (engine.mix), load (engine.output) };
}
