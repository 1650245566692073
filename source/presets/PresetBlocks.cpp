/*
 * Converts between three nested forms of the plug-in's settings: its own state block, the same
 * block without Oversample (a preset), and the block with the VST3 wrapper's private data behind
 * it. Going out, a saved state loses Oversample and then gains the wrapper's tail; coming in, the
 * tail is cut off first and the rest is parsed and stripped. The writer and the reader of the tail
 * must agree on its layout: eight zero bytes, the private data, its size in eight bytes, and the
 * mark.
 */
#include "presets/PresetBlocks.h"

#include "Parameters.h"
#include "StateRestore.h"

namespace
{
    // As juce_VST3_Wrapper.cpp names the private data it appends for a plug-in without a bypass
    // parameter of its own.
    constexpr const char* privateDataIdentifier = "JUCEPrivateData";
}

juce::MemoryBlock presetStateOf (HalvekAudioProcessor& processor)
{
    juce::MemoryBlock saved, preset;
    processor.getStateInformation (saved);
    // The result is read only by the assertion, which release builds leave out, hence the
    // attribute.
    [[maybe_unused]] const auto madeOne = presetStateFrom (saved, preset);
    jassert (madeOne.wasOk());
    return preset;
}

juce::Result presetStateFrom (const juce::MemoryBlock& state, juce::MemoryBlock& preset)
{
    // The parser takes an int, so a larger size is capped instead of turning negative in the cast.
    const auto size = static_cast<int> (std::min (state.getSize(), static_cast<size_t> (std::numeric_limits<int>::max())));
    const auto xml = StateRestore::isUnsafeToParse (state.getData(), size) ? nullptr
                                                                          : juce::AudioProcessor::getXmlFromBinary (state.getData(), size);

    if (xml == nullptr || ! xml->hasTagName ("PARAMETERS"))
        return juce::Result::fail ("it holds no state block of this plug-in");

    // Through a tree, as the restore reads it: text between the elements is dropped, which JUCE's
    // single-line XML writer could not write back (after text it breaks a long line with a null
    // newline string).
    auto tree = juce::ValueTree::fromXml (*xml);

    // A loop, because a block may hold more than one child with this id and each lookup finds just
    // the first.
    while (tree.getChildWithProperty ("id", oversampleID).isValid())
        tree.removeChild (tree.getChildWithProperty ("id", oversampleID), nullptr);

    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), preset);
    return juce::Result::ok();
}

juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& pluginState)
{
    juce::MemoryOutputStream extra;
    extra.writeInt64 (0);

    juce::ValueTree privateData (privateDataIdentifier);
    privateData.setProperty ("Bypass", juce::var (false), nullptr);
    privateData.writeToStream (extra);

    // The size is taken before this number is written and leaves out the eight leading zero bytes,
    // so it covers the private data alone.
    extra.writeInt64 (static_cast<juce::int64> (extra.getDataSize() - sizeof (juce::int64)));
    extra << privateDataIdentifier;

    auto block = pluginState;
    block.append (extra.getData(), extra.getDataSize());
    return block;
}

juce::Result pluginStateOf (const juce::MemoryBlock& componentState, juce::MemoryBlock& pluginState)
{
    const auto markSize = std::strlen (privateDataIdentifier);
    const auto size = componentState.getSize();
    const auto* bytes = static_cast<const char*> (componentState.getData());

    // A block without the mark at its end is taken as the plug-in's own and passed on whole. The
    // size is tested first, so the subtractions here and below cannot run under zero.
    if (size < markSize + 2 * sizeof (juce::uint64) || std::memcmp (bytes + size - markSize, privateDataIdentifier, markSize) != 0)
    {
        pluginState = componentState;
        return juce::Result::ok();
    }

    juce::uint64 privateDataSize;
    std::memcpy (&privateDataSize, bytes + size - markSize - sizeof (juce::uint64), sizeof (privateDataSize));
    privateDataSize = juce::ByteOrder::swapIfBigEndian (privateDataSize);

    // The claimed size stands alone on its side, as adding to it could overflow. With 100 bytes in
    // all and a mark of 15, at most 69 can be private data; if 40 are, the plug-in's block is the
    // first 29.
    if (privateDataSize > size - markSize - 2 * sizeof (juce::uint64))
        return juce::Result::fail ("its wrapper data claims more bytes than the state holds");

    pluginState = juce::MemoryBlock (bytes, static_cast<size_t> (size - markSize - 2 * sizeof (juce::uint64) - privateDataSize));
    return juce::Result::ok();
}
