// Feeds arbitrary bytes to setStateInformation. After every input each parameter is either
// unchanged or a legal value of its range, the engine holds the same values, and what the
// processor then saves restores to exactly those values.

#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace
{
    void require (bool condition, const char* what)
    {
        FuzzChecks::require (condition, "state fuzzer", what);
    }

    using FuzzChecks::isLegal;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return -1;

    // Start away from the defaults, so that falling back to them counts as a change; setting the
    // values also loads the engine copies.
    HalvekAudioProcessor processor;
    setValues (processor, { 3.5f, 6.0f, 25.0f, 2.0f, 1.0f, 80.0f, -2.0f });
    const auto before = treeValues (processor);

    processor.setStateInformation (data, static_cast<int> (size));

    const auto after = treeValues (processor);

    for (size_t i = 0; i < after.size(); ++i)
        require (after[i] == before[i] || isLegal (processor, i, after[i]), "a parameter left its range");

    require (engineValues (processor) == after, "the engine copies differ from the parameters");

    HalvekAudioProcessor reopened;
    const auto saved = saveState (processor);
    restoreState (reopened, saved);

    if (treeValues (reopened) != after)
    {
        for (const auto& [name, values] : { std::pair ("restored", after), std::pair ("reopened", treeValues (reopened)) })
        {
            std::fprintf (stderr, "%s:", name);

            for (const auto value : values)
                std::fprintf (stderr, " %g", static_cast<double> (value));

            std::fprintf (stderr, "\n");
        }

        std::fprintf (stderr, "saved: %.*s\n", static_cast<int> (saved.getSize()) - 9, static_cast<const char*> (saved.getData()) + 8);
        require (false, "the saved state does not restore the same values");
    }

    return 0;
}
