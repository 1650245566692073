/*
 * Walks an Ogg file page by page and reports what each chained link holds. forEachOggLink feeds
 * raw bytes to libogg and passes each whole page to a LinkReader, which finds where links begin,
 * picks the codec's stream by its first page and counts packets on that stream alone. A link is
 * reported as soon as its third packet ends, or else when the next link or the end of the file
 * closes it.
 */
#include "decoders/OggLinks.h"

#include <ogg/ogg.h>

#include <cstring>
#include <optional>

namespace
{
    // Frees libogg's buffer with the object.
    struct SyncState
    {
        SyncState() { ogg_sync_init (&state); }
        ~SyncState() { ogg_sync_clear (&state); }

        ogg_sync_state state;
    };

    // The length is tested first, so that a page shorter than the magic is never read past its
    // body.
    bool begins (const ogg_page& page, const char* magic, size_t length)
    {
        return static_cast<size_t> (page.body_len) >= length && std::memcmp (page.body, magic, length) == 0;
    }

    // The codecs a chain may hold instead, for naming them.
    std::string codecOf (const ogg_page& page)
    {
        if (begins (page, "OpusHead", 8)) return "Opus";
        if (begins (page, "\x01vorbis", 7)) return "Vorbis";
        if (begins (page, "\x7f" "FLAC", 5)) return "FLAC";
        if (begins (page, "Speex   ", 8)) return "Speex";
        if (begins (page, "\x80theora", 7)) return "Theora";
        if (begins (page, "fishead", 7)) return "a Skeleton";
        return "another codec";
    }

    // One link as its pages arrive: its codec stream's serial, and how far its headers are read.
    class LinkReader
    {
    public:
        LinkReader (const std::string& codecMagic, size_t most, const std::function<void (const OggLink&)>& callback)
            : magic (codecMagic), mostPacketBytes (most), onLink (callback) {}

        void take (const ogg_page& page)
        {
            const auto beginsStream = ogg_page_bos (&page) != 0;

            // A page that begins a stream starts a new link only when the page before it did not;
            // several in a row belong to one link. The very first page also comes through here,
            // and finish() then reports nothing and only sets the number to 1.
            if (beginsStream && ! inFirstPages)
                finish();

            inFirstPages = beginsStream;

            if (beginsStream)
            {
                // The first stream with the magic is the one followed. Until it turns up, the
                // first other codec is remembered, and report() drops that name if the link proves
                // to have the codec after all, as when a Skeleton comes first.
                if (! serial && begins (page, magic.data(), magic.size()))
                    serial = ogg_page_serialno (&page);
                else if (link.otherCodec.empty() && ! serial)
                    link.otherCodec = codecOf (page);
            }

            if (serial && ogg_page_serialno (&page) == *serial && ! reported)
                readPackets (page);
        }

        // Ends the link being read (a new one begins, or the file ends), reporting it if not yet done.
        void finish()
        {
            if (started && ! reported)
                report();

            link = OggLink { link.number + 1 };
            serial.reset();
            packets = 0;
            reported = false;
            started = true;
        }

    private:
        void readPackets (const ogg_page& page)
        {
            const auto* body = page.body;

            // Byte 26 of a page header is its number of segments, and their sizes follow from byte
            // 27. A packet runs until a size under 255: 600 bytes are 255, 255, 90, and 510 are
            // 255, 255, 0. The count is kept between pages, so a packet may span them.
            for (long i = 0; i < page.header[26] && packets < 3; ++i)
            {
                const auto lacing = page.header[27 + i];

                if (packets == 2)
                {
                    // Only the room left is copied, while the full size goes on counting: with at
                    // most 100 bytes asked for and 90 held, a segment of 255 adds 10 bytes but 255
                    // to thirdPacketSize.
                    const auto kept = std::min<size_t> (lacing, mostPacketBytes - std::min (mostPacketBytes, link.thirdPacket.size()));
                    link.thirdPacket.insert (link.thirdPacket.end(), body, body + kept);
                    link.thirdPacketSize += lacing;
                }

                body += lacing;
                packets += lacing < 255 ? 1 : 0;
            }

            if (packets == 3)
                report();
        }

        void report()
        {
            // Set before the callback, so that finish() does not report the same link again.
            reported = true;

            if (serial)
                link.otherCodec.clear();

            onLink (link);
        }

        // These refer to the caller's objects, which must outlive the reader.
        const std::string& magic;
        const size_t mostPacketBytes;
        const std::function<void (const OggLink&)>& onLink;
        OggLink link;
        std::optional<int> serial;
        int packets = 0;
        bool inFirstPages = false, reported = false, started = false;
    };
}

void forEachOggLink (InputBytes& bytes, const std::string& magic, size_t mostPacketBytes,
                     const std::function<void (const OggLink&)>& onLink)
{
    constexpr long bytesPerRead = 1 << 16;
    SyncState sync;
    LinkReader links (magic, mostPacketBytes, onLink);
    bytes.seek (0, SEEK_SET);

    for (;;)
    {
        ogg_page page;
        const auto found = ogg_sync_pageout (&sync.state, &page);

        if (found > 0)
        {
            links.take (page);
            continue;
        }

        // Negative means libogg skipped bytes to find the next page; it may have more buffered, so
        // it is asked again before the file is read.
        if (found < 0)
            continue;

        auto* buffer = ogg_sync_buffer (&sync.state, bytesPerRead);
        const auto got = buffer != nullptr ? bytes.read (buffer, bytesPerRead) : -1;

        if (got <= 0)
            break;

        ogg_sync_wrote (&sync.state, static_cast<long> (got));
    }

    // The last link has no successor to close it. With no page found at all, nothing is reported.
    links.finish();
    bytes.seek (0, SEEK_SET);
}

std::string otherCodecInChain (const OggLink& link, const std::string& codec)
{
    return "a chained stream is not " + codec + " (stream " + std::to_string (link.number) + " is " + link.otherCodec + ")";
}
