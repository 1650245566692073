#include "loudness/TruePeakInterpolator.h"

#include <cmath>
#include <stdexcept>

TruePeakInterpolator::TruePeakInterpolator (unsigned long sampleRate)
{
    const unsigned int factor = sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 0;

    if (factor == 0)
        return;

    // The library's interp_create: its tap j belongs to phase j % factor and delays by j / factor
    // samples; near-zero taps are dropped.
    constexpr unsigned int libraryTaps = 49;
    constexpr double almostZero = 0.000001;
    std::vector<std::vector<double>> phases (factor);

    for (unsigned int j = 0; j < libraryTaps; ++j)
    {
        const double m = (double) j - (double) (libraryTaps - 1) / 2.0;
        double c = 1.0;

        if (std::fabs (m) > almostZero)
            c = std::sin (m * M_PI / factor) / (m * M_PI / factor);

        c *= 0.5 * (1 - std::cos (2 * M_PI * j / (libraryTaps - 1)));

        if (std::fabs (c) > almostZero)
        {
            auto& phase = phases[j % factor];

            // Every phase but 0 has a tap at every delay from 0 up; the kernel relies on it.
            if (j % factor != 0 && j / factor != phase.size())
                throw std::logic_error ("unexpected true-peak filter taps");

            phase.push_back (c);
        }
    }

    taps = static_cast<int> (phases[1].size());

    if (taps != 12 && taps != 24)
        throw std::logic_error ("unexpected true-peak filter taps");

    for (unsigned int phase = 1; phase < factor; ++phase)
    {
        if (phases[phase].size() != static_cast<size_t> (taps))
            throw std::logic_error ("unexpected true-peak filter taps");

        for (const auto c : phases[phase])
            coefficients.push_back (DoublePair::expand (c));
    }
}
