#include "StateRestore.h"

#include "Parameters.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace
{
    // Bounds the parser's recursion; the plug-in's own tree has eight elements.
    constexpr int maximumElements = 256;

    // Bounds the next save, which writes the properties of an element one by one, each after a
    // search of those before it: 133,000 took 21 s to save. The plug-in's own tree has fourteen.
    constexpr int maximumProperties = 256;

    // Every element, and so every level of nesting, starts with a '<' that opens neither a closing
    // tag nor a processing instruction. Comments count too, which only errs on the safe side.
    int countOpenings (std::string_view text)
    {
        int count = 0;

        for (auto at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at + 1))
            if (at + 1 == text.size() || (text[at + 1] != '/' && text[at + 1] != '?'))
                ++count;

        return count;
    }

    int countElements (const juce::ValueTree& tree)
    {
        int count = 1;

        for (const auto& child : tree)
            count += countElements (child);

        return count;
    }

    int countProperties (const juce::ValueTree& tree)
    {
        int count = tree.getNumProperties();

        for (const auto& child : tree)
            count += countProperties (child);

        return count;
    }

    // The last character before any trailing whitespace (as JUCE counts whitespace) is '>'.
    bool endsInClosingBracket (std::string_view text)
    {
        const auto last = text.find_last_not_of (" \t\n\v\f\r");
        return last != std::string_view::npos && text[last] == '>';
    }

    // XML forbids repeating an attribute, and the framework would keep both: a parameter would take
    // the first while the next save wrote the last.
    bool hasRepeatedProperty (const juce::ValueTree& tree)
    {
        std::vector<juce::Identifier> names;

        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.push_back (tree.getPropertyName (i));

        std::sort (names.begin(), names.end(), [] (const auto& a, const auto& b) { return a.toString() < b.toString(); });

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return true;

        for (const auto& child : tree)
            if (hasRepeatedProperty (child))
                return true;

        return false;
    }
}

namespace StateRestore
{
    // - UTF-8 that is malformed: the parser steps over a sequence by its lead byte alone and can
    //   read past the text.
    // - UTF-8 that is not the shortest form: the framework counts the bytes of a name by its
    //   decoded characters, so the next save would write the name cut short.
    // - Deep nesting: the parser recurses once per level and slows quadratically, so a crafted
    //   block could exhaust a host thread's stack.
    // - A processing instruction after the declaration: inside an element and followed by text, it
    //   sends the parser into an endless loop.
    // - A hexadecimal character reference: one that the text ends inside makes the parser read past
    //   the end.
    // The plug-in writes neither of the last two.
    // - Text cut inside the root's closing tag: the parser takes "</PARAM" at the end as closing
    //   the root, so a cut-off block would restore. Every block the plug-in writes ends in '>'.
    bool isUnsafeToParse (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= 8)
            return false;

        // The same text that the framework's framing hands to the parser.
        const auto* bytes = static_cast<const char*> (data) + 8;
        const auto length = juce::jmin (sizeInBytes - 8, static_cast<int> (juce::ByteOrder::littleEndianInt (bytes - 4)));

        if (length <= 0)
            return false;

        const std::string_view text (bytes, static_cast<size_t> (std::find (bytes, bytes + length, '\0') - bytes));

        return ! juce::CharPointer_UTF8::isValidString (bytes, length)
            || juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())).getNumBytesAsUTF8() != text.size()
            || countOpenings (text) > maximumElements
            || text.find ("<?", 1) != std::string_view::npos
            || text.find ("&#x") != std::string_view::npos
            || text.find ("&#X") != std::string_view::npos
            || ! endsInClosingBracket (text);
    }

    juce::ValueTree treeToRestore (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier idProperty { "id" }, valueProperty { "value" };

        auto restored = juce::ValueTree::fromXml (xml);

        // Before any attribute is removed, which could leave a repeated one single.
        if (hasRepeatedProperty (restored))
            return {};

        for (auto child : restored)
            if (parameters.getParameter (child[idProperty].toString()) != nullptr
                && std::isnan (static_cast<float> (child[valueProperty])))
                child.removeProperty (valueProperty, nullptr);

        // Fresh children follow the framework's order: ascending IDs.
        juce::StringArray ids;
        for (const auto* id : parameterIDs)
            ids.add (*id);
        ids.sort (false);

        for (const auto& id : ids)
            if (! restored.getChildWithProperty (idProperty, id).isValid())
                restored.appendChild (juce::ValueTree ("PARAM", { { idProperty, id },
                                                                  { valueProperty, parameters.getRawParameterValue (id)->load() } }),
                                      nullptr);

        // A save writes one opening per element and escapes every '<' in attributes, so a tree
        // within the bound saves to text within it.
        const auto withinBounds = countElements (restored) <= maximumElements && countProperties (restored) <= maximumProperties;
        return withinBounds ? restored : juce::ValueTree();
    }
}
