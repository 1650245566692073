// Names as bytes: each one comes back from juce::String exactly, valid UTF-8 reads as the text it
// is, and every byte of a malformed sequence stands for itself.

#include "files/RawNames.h"

#include <gtest/gtest.h>

TEST (RawNames, EveryNameComesBackByteForByte)
{
    struct Case
    {
        std::string bytes;
        int characters; // in the text: one per character of valid UTF-8, one per other byte
        bool isUtf8;
    };

    const Case cases[] {
        { "plain.wav", 9, true },
        { "caf\xc3\xa9.wav", 8, true },
        { "\xf0\x9f\x8e\xb5.flac", 6, true },
        { "out_\xff.wav", 9, false },
        { "\x80", 1, false },                // a continuation byte alone
        { "\xc0\xaf", 2, false },            // "/" in an overlong form
        { "\xed\xa0\x80", 3, false },        // a UTF-16 surrogate
        { "\xe2\x82", 2, false },            // cut short
        { "\xe2\x82x", 3, false },
        { "\xf4\x90\x80\x80", 4, false },    // past U+10FFFF
        { "\xed\xb3\xbf", 3, false },        // what the text of "\xff" looks like in UTF-8
    };

    for (const auto& [bytes, characters, isUtf8] : cases)
    {
        const auto text = textFromRawBytes (bytes);
        EXPECT_EQ (rawBytesOf (text), bytes) << bytes;
        EXPECT_EQ (text.length(), characters) << bytes;

        if (isUtf8)
            EXPECT_EQ (text, juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()))) << bytes;
    }
}

TEST (RawNames, PathsKeepTheirBytesThroughJuceFile)
{
    const auto file = fileFromRawPath ("/tmp/album_\xfe/a_\xff.wav");
    EXPECT_EQ (rawPath (file.getParentDirectory()), "/tmp/album_\xfe");
    EXPECT_EQ (rawBytesOf (file.getFileName()), "a_\xff.wav");
    EXPECT_EQ (file.getFileExtension(), ".wav");
    EXPECT_EQ (rawPath (file.getParentDirectory().getChildFile (textFromRawBytes ("b_\xe9.flac"))), "/tmp/album_\xfe/b_\xe9.flac");
    EXPECT_NE (rawPath (fileFromRawPath ("x_\xff")).find ("/x_\xff"), std::string::npos);
}
