/*
 * Runs the whole input through libogg's page finder and counts the pages that open a logical
 * stream and whose body starts with the magic. Reading goes forward from the beginning in pieces
 * of up to 64 kB.
 */
#include "decoders/OggLinks.h"

#include <ogg/ogg.h>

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

long countOggStreams (InputBytes& bytes, const std::string& magic)
{
    constexpr long bytesPerRead = 1 << 16;
    SyncState sync;
    long streams = 0;
    bytes.seek (0, SEEK_SET);

    for (;;)
    {
        ogg_page page;
        // Pages already buffered are taken out first; more is read only when no complete page is
        // left.
        const auto found = ogg_sync_pageout (&sync.state, &page);

        if (found > 0)
        {
            if (ogg_page_bos (&page) != 0 && static_cast<size_t> (page.body_len) >= magic.size()
                && std::memcmp (page.body, magic.data(), magic.size()) == 0)
                ++streams;

            continue;
        }

        // Bytes that are no page are passed over, as the decoders pass over them.
        if (found < 0)
            continue;

        auto* buffer = ogg_sync_buffer (&sync.state, bytesPerRead);
        const auto got = buffer != nullptr ? bytes.read (buffer, bytesPerRead) : -1;

        // A read error ends the count as the end of the file does, and the streams found so far
        // are returned.
        if (got <= 0)
            break;

        ogg_sync_wrote (&sync.state, static_cast<long> (got));
    }

    bytes.seek (0, SEEK_SET);
    return streams;
}
