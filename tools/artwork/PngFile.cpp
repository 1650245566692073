/*
 * Lets JUCE encode the image in memory, then walks the result chunk by chunk and copies it to a
 * second stream with a pHYs chunk added. The chunk writer builds its length, type, data and CRC by
 * hand, with zlib supplying the checksum.
 */
#include "PngFile.h"

#include <zlib.h>

namespace
{
    constexpr size_t signatureSize = 8;
    constexpr size_t chunkOverhead = 12; // length, type and CRC around the data
    constexpr juce::uint8 rgbColourType = 2;

    juce::uint32 readBigEndian (const juce::uint8* bytes)
    {
        return juce::ByteOrder::bigEndianInt (bytes);
    }

    void writeBigEndian (juce::MemoryOutputStream& out, juce::uint32 value)
    {
        out.writeIntBigEndian (static_cast<int> (value));
    }

    void writeChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& data)
    {
        // The CRC covers the type and the data but not the length, so those two are joined first.
        // The type must be four characters long.
        juce::MemoryBlock typeAndData (type, 4);
        typeAndData.append (data.getData(), data.getSize());

        writeBigEndian (out, static_cast<juce::uint32> (data.getSize()));
        out.write (typeAndData.getData(), typeAndData.getSize());
        writeBigEndian (out, static_cast<juce::uint32> (crc32 (0, static_cast<const Bytef*> (typeAndData.getData()),
                                                               static_cast<uInt> (typeAndData.getSize()))));
    }

    juce::MemoryBlock physicalResolution (juce::uint32 pixelsPerMetre)
    {
        juce::MemoryOutputStream data;
        writeBigEndian (data, pixelsPerMetre);
        writeBigEndian (data, pixelsPerMetre);
        data.writeByte (1); // the unit is the metre
        return data.getMemoryBlock();
    }
}

namespace PngFile
{
    juce::MemoryBlock encode (const juce::Image& image, juce::uint32 pixelsPerMetre)
    {
        juce::MemoryOutputStream juceEncoded;

        // An image with alpha is refused before encoding, since it could not become colour type 2.
        if (image.hasAlphaChannel() || ! juce::PNGImageFormat().writeImageToStream (image, juceEncoded))
            return {};

        const auto* bytes = static_cast<const juce::uint8*> (juceEncoded.getData());
        const auto size = juceEncoded.getDataSize();

        juce::MemoryOutputStream out;
        out.write (bytes, signatureSize);

        // Copy JUCE's chunks, putting pHYs straight after the header, where decoders expect it.
        for (size_t offset = signatureSize; offset + chunkOverhead <= size;)
        {
            const auto dataSize = readBigEndian (bytes + offset);
            const juce::String type (reinterpret_cast<const char*> (bytes + offset + 4), 4);
            // The header holds 13 bytes of data, so its chunk takes 25 and the next one starts at
            // offset 8 + 25 = 33.
            const auto chunkSize = chunkOverhead + dataSize;

            // Skips the 8 bytes of length and type, then width, height and bit depth (4 + 4 + 1
            // bytes), to reach the colour type.
            if (type == "IHDR" && bytes[offset + 8 + 9] != rgbColourType)
                return {};

            // An existing pHYs is dropped so that the output has just the one added below.
            if (type != "pHYs")
                out.write (bytes + offset, chunkSize);

            if (type == "IHDR")
                writeChunk (out, "pHYs", physicalResolution (pixelsPerMetre));

            offset += chunkSize;
        }

        return out.getMemoryBlock();
    }
}
