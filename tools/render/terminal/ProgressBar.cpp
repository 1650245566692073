/*
 * Redraws one stderr line in place and wipes it in hide() or on destruction. The two share
 * shownPercent, where -1 means the line is empty, so that even 0% is drawn the first time and
 * after a wipe.
 */
#include "terminal/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>

#ifdef _WIN32
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace
{
    bool stderrIsTerminal()
    {
       #ifdef _WIN32
        return _isatty (_fileno (stderr)) != 0;
       #else
        return isatty (STDERR_FILENO) != 0;
       #endif
    }
}

ProgressBar::ProgressBar() : enabled (stderrIsTerminal()) {}

ProgressBar::~ProgressBar()
{
    hide();
}

void ProgressBar::hide()
{
    if (enabled && shownPercent >= 0)
        std::cerr << "\r\033[K" << std::flush;

    shownPercent = -1;
}

void ProgressBar::show (double fraction)
{
    constexpr int width = 40;
    const auto percent = static_cast<int> (std::clamp (fraction, 0.0, 1.0) * 100.0);

    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    // Integer division rounds down: 37% gives 37 * 40 / 100 = 14 marks and 26 dashes, and only
    // 100% fills all 40.
    const auto filled = percent * width / 100;
    const auto bar = std::string (static_cast<size_t> (filled), '#') + std::string (static_cast<size_t> (width - filled), '-');
    // Through std::cerr, as every other line the renderer prints, so that the bar and the lines
    // that wipe it keep their order.
    std::cerr << "\r[" << bar << "] " << std::setw (3) << percent << "%" << std::flush;
}
