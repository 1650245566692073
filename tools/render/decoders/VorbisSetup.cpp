#include "decoders/VorbisSetup.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Vorbis packs its fields from the least significant bit of each byte.
    class PackedBits
    {
    public:
        explicit PackedBits (const std::vector<unsigned char>& packet) : bytes (packet) {}

        // 0 once past the end, which then stays failed.
        std::uint64_t read (int count)
        {
            if (failed || bit + static_cast<std::uint64_t> (count) > 8 * bytes.size())
            {
                failed = true;
                return 0;
            }

            std::uint64_t value = 0;

            for (int i = 0; i < count; ++i, ++bit)
                value |= static_cast<std::uint64_t> ((bytes[bit >> 3] >> (bit & 7)) & 1) << i;

            return value;
        }

        void skip (std::uint64_t count)
        {
            failed = failed || bit + count > 8 * bytes.size();
            bit += count;
        }

        bool failed = false;

    private:
        const std::vector<unsigned char>& bytes;
        std::uint64_t bit = 0;
    };

    int bitsOf (std::uint64_t value)
    {
        int bits = 0;

        for (; value != 0; value >>= 1)
            ++bits;

        return bits;
    }

    // The largest r with r^dimensions <= entries: the values of a lattice codebook.
    std::uint64_t latticeValues (std::uint64_t entries, std::uint64_t dimensions)
    {
        const auto atMost = [=] (std::uint64_t root)
        {
            std::uint64_t power = 1;

            for (std::uint64_t i = 0; i < dimensions; ++i)
                if ((power *= root) > entries)
                    return false;

            return true;
        };

        auto root = static_cast<std::uint64_t> (std::pow (static_cast<double> (entries), 1.0 / static_cast<double> (dimensions)));

        while (root > 0 && ! atMost (root))
            --root;

        while (atMost (root + 1))
            ++root;

        return root;
    }

    // One codebook's bytes in libvorbis (sharedbook.c, codebook.c), or -1 where it does not unpack.
    std::int64_t codebookBytes (PackedBits& bits)
    {
        if (bits.read (24) != 0x564342)
            return -1;

        const auto dimensions = bits.read (16), entries = bits.read (24);
        auto used = entries;

        if (bits.read (1) != 0) // lengths in runs
        {
            bits.read (5);

            for (std::uint64_t entry = 0, run = 0; entry < entries && ! bits.failed && run <= 32; ++run)
                entry += bits.read (bitsOf (entries - entry));
        }
        else
        {
            const auto sparse = bits.read (1) != 0;
            used = 0;

            for (std::uint64_t entry = 0; entry < entries && ! bits.failed; ++entry)
                if (! sparse || bits.read (1) != 0)
                {
                    bits.read (5);
                    ++used;
                }
        }

        const auto lookup = bits.read (4);
        std::uint64_t values = 0;

        if (lookup == 1 || lookup == 2)
        {
            bits.skip (64);
            const auto valueBits = bits.read (4) + 1;
            bits.read (1);
            values = lookup == 1 ? latticeValues (entries, std::max<std::uint64_t> (dimensions, 1)) : entries * dimensions;
            bits.skip (values * valueBits);
        }
        else if (lookup != 0)
        {
            return -1;
        }

        if (bits.failed)
            return -1;

        // The lengths (a byte an entry) and the quantised values (a long each); then for each used
        // entry its code, index and length, the codes again while sorting, and on the stack a
        // pointer and an index; the unpacked vectors (a float a dimension) where there are values.
        const auto staticBytes = entries + 8 * values;
        const auto decodeBytes = used * (4 + 4 + 1 + 4 + 12) + (lookup != 0 ? 4 * used * dimensions : 0);
        return static_cast<std::int64_t> (staticBytes + decodeBytes);
    }
}

std::int64_t vorbisTableBytes (const std::vector<unsigned char>& setupHeader)
{
    PackedBits bits (setupHeader);
    bits.skip (7 * 8); // "\x05vorbis"
    const auto codebooks = bits.read (8) + 1;
    auto total = static_cast<std::int64_t> (setupHeader.size());

    for (std::uint64_t i = 0; i < codebooks && ! bits.failed; ++i)
    {
        const auto bytes = codebookBytes (bits);

        if (bytes < 0)
            break;

        total += bytes;
    }

    return total;
}
