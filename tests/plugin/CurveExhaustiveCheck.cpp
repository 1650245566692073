// Checks the engine's curve against the formula with pow and sin at every float in [-1, 1] and
// prints the worst case of each curve: S and A must stay within 1 ULP, their blend within 2.
// Usage: CurveExhaustiveCheck [threads]    (default 4)

#include "CurveAccuracy.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

int main (int argc, char** argv)
{
    const auto threads = argc > 1 ? std::max (1, std::atoi (argv[1])) : 4;

    std::uint32_t oneBits;
    const auto one = 1.0f;
    std::memcpy (&oneBits, &one, sizeof oneBits);

    // Each thread takes every threads-th bit pattern from +0 to +1, and the negation of each.
    std::vector<CurveErrors> worst (static_cast<size_t> (threads));
    std::vector<std::thread> workers;

    for (int index = 0; index < threads; ++index)
    {
        workers.emplace_back ([&, index]
        {
            auto& mine = worst[static_cast<size_t> (index)];

            for (auto bits = static_cast<std::uint64_t> (index); bits <= oneBits; bits += static_cast<std::uint64_t> (threads))
            {
                float y;
                const auto pattern = static_cast<std::uint32_t> (bits);
                std::memcpy (&y, &pattern, sizeof y);
                mine.include (curveErrorsAt (y));
                mine.include (curveErrorsAt (-y));
            }
        });
    }

    CurveErrors overall;

    for (size_t index = 0; index < workers.size(); ++index)
    {
        workers[index].join();
        overall.include (worst[index]);
    }

    const auto report = [] (const char* name, const CurveErrors::Worst& worstCase, std::int64_t bound)
    {
        std::cout.precision (9);
        std::cout << name << ": worst " << worstCase.ulp << " ULP at y = " << worstCase.at
                  << (worstCase.ulp <= bound ? " (within " : " (OVER ") << bound << " ULP)\n";
        return worstCase.ulp <= bound;
    };

    std::cout << "Checked " << 2 * (static_cast<std::uint64_t> (oneBits) + 1) << " floats in [-1, 1].\n";
    const auto symmetricOk = report ("symmetric S", overall.symmetric, 1);
    const auto asymmetricOk = report ("asymmetric A", overall.asymmetric, 1);
    const auto blendOk = report ("blend F", overall.blended, 2);
    return symmetricOk && asymmetricOk && blendOk ? 0 : 1;
}
