/*
 * Walks the first Ogg pages of a file, finds where the comment packet ends and has InputBytes show
 * short pages in its place. The packet is followed from page to page through the lacing values,
 * then new pages are built with the old serial and page numbers. A page that does not fit the
 * expected layout ends the work before replace() is called, so the bytes then read as they were.
 */
#include "decoders/OggComments.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
    constexpr size_t headerSize = 27;
    constexpr unsigned char continued = 0x01, beginsStream = 0x02;

    // A page's header and lacing values, as read at an offset, and its body's first bytes.
    struct PageHead
    {
        // The number of lacing values is a single byte of the header, so 255 of them is the most a
        // page can have.
        std::array<unsigned char, headerSize + 255> bytes {};
        off_t offset = 0;
        size_t segments = 0, bodySize = 0;
        std::array<unsigned char, 8> bodyStart {};

        unsigned char flags() const { return bytes[5]; }
        ogg_int64_t granule() const { return static_cast<ogg_int64_t> (little (6, 8)); }
        ogg_uint64_t serial() const { return little (14, 4); }
        ogg_uint64_t sequence() const { return little (18, 4); }
        off_t end() const { return offset + static_cast<off_t> (headerSize + segments + bodySize); }

        // Ogg stores numbers lowest byte first, so this starts from the highest: the bytes 34 12
        // (hex) give 0x1234.
        ogg_uint64_t little (size_t at, size_t count) const
        {
            ogg_uint64_t value = 0;

            for (size_t i = count; i-- > 0;)
                value = value << 8 | bytes[at + i];

            return value;
        }
    };

    // Gives nothing on a short header or where no page begins at the offset. The body's size is
    // the sum of the lacing values: 255, 255 and 40 make 550 bytes.
    std::optional<PageHead> readPage (InputBytes& bytes, off_t offset)
    {
        PageHead page;
        page.offset = offset;

        if (bytes.seek (offset, SEEK_SET) != offset || bytes.read (page.bytes.data(), headerSize) != static_cast<ssize_t> (headerSize)
            || std::memcmp (page.bytes.data(), "OggS", 4) != 0)
            return std::nullopt;

        page.segments = page.bytes[26];

        if (bytes.read (page.bytes.data() + headerSize, page.segments) != static_cast<ssize_t> (page.segments))
            return std::nullopt;

        for (size_t i = 0; i < page.segments; ++i)
            page.bodySize += page.bytes[headerSize + i];

        // A short read is let pass here: the missing bytes stay 0 and so do not match the magic of
        // a comment header.
        bytes.read (page.bodyStart.data(), page.bodyStart.size());
        return page;
    }

    // A page of the stream with the lacing values and body given, its checksum set by libogg.
    std::vector<unsigned char> makePage (const PageHead& like, unsigned char flags, ogg_uint64_t sequence, ogg_int64_t granule,
                                         const std::vector<unsigned char>& lacing, const std::vector<unsigned char>& body)
    {
        // The version and the serial number stay those of the given page, so that the new page
        // belongs to the same stream; the other fields are overwritten below.
        std::vector<unsigned char> header (like.bytes.begin(), like.bytes.begin() + headerSize);
        header[5] = flags;

        for (size_t i = 0; i < 8; ++i)
            header[6 + i] = static_cast<unsigned char> (static_cast<ogg_uint64_t> (granule) >> (8 * i));

        for (size_t i = 0; i < 4; ++i)
            header[18 + i] = static_cast<unsigned char> (sequence >> (8 * i));

        header[26] = static_cast<unsigned char> (lacing.size());
        header.insert (header.end(), lacing.begin(), lacing.end());

        ogg_page page { header.data(), static_cast<long> (header.size()), const_cast<unsigned char*> (body.data()), static_cast<long> (body.size()) };
        ogg_page_checksum_set (&page);
        header.insert (header.end(), body.begin(), body.end());
        return header;
    }
}

void skipLongComment (InputBytes& bytes, const std::string& magic, const std::string& emptyComment)
{
    // The decoder starts where the bytes are read from next: at the beginning, whatever is found.
    struct Rewind
    {
        ~Rewind() { bytes.seek (0, SEEK_SET); }
        InputBytes& bytes;
    } rewind { bytes };

    const auto first = readPage (bytes, 0);

    if (! first || (first->flags() & beginsStream) == 0)
        return;

    auto page = readPage (bytes, first->end());

    // The comment header begins the stream's second page; with another stream between (a Skeleton
    // or a multiplexed file) it is left as it is.
    if (! page || page->serial() != first->serial() || (page->flags() & continued) != 0
        || std::memcmp (page->bodyStart.data(), magic.data(), std::min (magic.size(), page->bodyStart.size())) != 0)
        return;

    // Kept from the comment's first page, because page moves on to later ones in the loop.
    const auto commentStart = page->offset;
    const auto firstSequence = page->sequence();
    size_t endSegment = 0, commentBytes = 0;

    // The header ends with the page's first lacing value under 255; until then each page must
    // carry it on.
    for (;;)
    {
        const auto* lacing = page->bytes.data() + headerSize;
        endSegment = page->segments;
        commentBytes = 0;

        // A value of 255 means that the packet goes on; a smaller one, 0 included, ends it. With
        // 255, 255, 40, 30 the loop stops with endSegment 2 and commentBytes 550, and the 30
        // belongs to the next packet. If endSegment still equals segments afterwards, the packet
        // runs on into the next page.
        for (size_t i = 0; i < page->segments && endSegment == page->segments; ++i)
        {
            commentBytes += lacing[i];

            if (lacing[i] < 255)
                endSegment = i;
        }

        if (endSegment < page->segments)
            break;

        // A gap in the page numbers means that part of the comment is lost; the bytes are then
        // left for the decoder to judge.
        const auto next = readPage (bytes, page->end());

        if (! next || next->serial() != first->serial() || (next->flags() & continued) == 0 || next->sequence() != page->sequence() + 1)
            return;

        page = next;
    }

    // A page's body is at most 255 * 255 = 65025 bytes, so a comment that ends on its first page
    // is left alone.
    if (page->sequence() == firstSequence)
        return;

    // The rest of the last page (the setup header begins there) stays as it was.
    std::vector<unsigned char> body (emptyComment.begin(), emptyComment.end());
    std::vector<unsigned char> rest (page->bodySize - commentBytes);
    const auto restOffset = page->offset + static_cast<off_t> (headerSize + page->segments + commentBytes);

    if (bytes.seek (restOffset, SEEK_SET) != restOffset || bytes.read (rest.data(), rest.size()) != static_cast<ssize_t> (rest.size()))
        return;

    body.insert (body.end(), rest.begin(), rest.end());
    // One lacing value describes the empty comment only while that is under 255 bytes; both
    // callers pass 16. It takes the place of the values up to and including endSegment, so their
    // number cannot grow past 255.
    std::vector<unsigned char> lacing { static_cast<unsigned char> (emptyComment.size()) };
    lacing.insert (lacing.end(), page->bytes.begin() + static_cast<long> (headerSize + endSegment + 1),
                   page->bytes.begin() + static_cast<long> (headerSize + page->segments));

    std::vector<unsigned char> replacement;

    // With a comment on pages 1 to 40, pages 1 to 39 become bare headers of 27 bytes, and page 40
    // holds the empty comment and the rest. A granule position of -1 says that no packet ends on
    // the page.
    for (auto sequence = firstSequence; sequence < page->sequence(); ++sequence)
    {
        const auto empty = makePage (*page, 0, sequence, -1, {}, {});
        replacement.insert (replacement.end(), empty.begin(), empty.end());
    }

    // The comment now begins on this page, so the continued flag must go: libogg would otherwise
    // drop the packet as the tail of one whose start it never saw.
    const auto last = makePage (*page, static_cast<unsigned char> (page->flags() & ~continued), page->sequence(), page->granule(), lacing, body);
    replacement.insert (replacement.end(), last.begin(), last.end());
    bytes.replace (commentStart, page->end(), std::move (replacement));
}
