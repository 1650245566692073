/*
 * The file is fed to libogg's page finder in pieces of up to 64 KiB, and each page that comes out
 * is compared with what the pages before it left in serial, sequence and granule. Those are
 * updated once a page has passed, so a message can name both the bad page and the last good one.
 * Page headers are compared; no packet is decoded.
 */
#include "files/OggPages.h"

#include "terminal/Failures.h"

#include <ogg/ogg.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
    // Frees libogg's buffer with the object.
    struct SyncState
    {
        SyncState() { ogg_sync_init (&state); }
        ~SyncState() { ogg_sync_clear (&state); }

        ogg_sync_state state;
    };
}

void checkOggPages (int descriptor, const juce::File& file)
{
    constexpr long bytesPerRead = 1 << 16;

    const auto fault = [&] (const juce::String& why)
    {
        return RenderFailure ("cannot read " + file.getFullPathName() + ": " + why);
    };

    SyncState sync;
    off_t offset = 0;
    bool first = true;
    // Starting at -1 makes the numbering test demand page 0 first, with no special case.
    long serial = 0, sequence = -1;
    ogg_int64_t granule = 0;

    for (;;)
    {
        ogg_page page;
        // Negative means bytes had to be skipped, 0 that more data is needed, and positive that
        // page is filled in. The page points into sync's buffer, so it must be used before the
        // next read.
        const auto found = ogg_sync_pageout (&sync.state, &page);

        if (found < 0)
            throw fault ("its Ogg data is damaged after page " + juce::String (sequence) + " (a page with a wrong checksum, or bytes that are no page)");

        if (found == 0)
        {
            auto* buffer = ogg_sync_buffer (&sync.state, bytesPerRead);
            // A failed buffer allocation takes the same way out as a failed read.
            const auto got = buffer != nullptr ? ::pread (descriptor, buffer, bytesPerRead, offset) : -1;

            if (got < 0)
                throw fault ("it cannot be read (" + juce::String (std::strerror (errno)) + ")");

            if (got == 0)
                return;

            ogg_sync_wrote (&sync.state, static_cast<long> (got));
            offset += got;
            continue;
        }

        if (first)
            serial = ogg_page_serialno (&page);
        else if (ogg_page_serialno (&page) != serial)
            throw fault ("it holds more than one Ogg stream (chained or multiplexed), which this program does not read");

        // Pages are numbered from 0 (libogg's numbers are 32 bits, as in the page).
        const auto number = ogg_page_pageno (&page);

        // After page 6 only 7 passes: a second 6 or an 8 throws.
        if (number != sequence + 1)
            throw fault ("its Ogg page " + juce::String (number) + " follows page " + juce::String (sequence)
                         + ": a page is missing, repeated or out of order");

        // -1 marks a page on which no packet ends.
        const auto position = ogg_page_granulepos (&page);

        // Equal positions pass: 960, -1, 960 is accepted, and a following 959 throws. As granule
        // starts at 0, a negative position other than -1 is refused too.
        if (position != -1 && position < granule)
            throw fault ("its Ogg page " + juce::String (number) + " goes back in time (granule position "
                         + juce::String (position) + " after " + juce::String (granule) + ")");

        if (position != -1)
            granule = position;

        sequence = number;
        first = false;
    }
}
