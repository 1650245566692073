/*
 * Carries the reference results between two programs as a binary ValueTree. The writing side fills
 * a Data, running each signal through processInBlocks, and write turns it into a REFERENCE root
 * with one CASE or PRESET child per item and a PARAM grandchild per parameter value. The reading
 * side rebuilds the same Data with read. Samples travel as raw float bytes, so they come back bit
 * for bit. The property and node names are the whole format: a change in write needs the same
 * change in read.
 */
#pragma once

// The in-process result that every hosted format must reproduce. The reference tool (linked
// to the processor) writes it; the test host (which has its own JUCE and cannot link the
// processor) reads it. Header-only, so each side compiles it against its own JUCE.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace Reference
{
    // Built by position in read and in the reference tool, so reordering the members breaks both.
    struct Case
    {
        juce::String name;
        juce::NamedValueSet normalisedValues; // parameter name -> normalised value
        juce::AudioBuffer<float> input, output;
        juce::MemoryBlock state; // the processor's state block with these settings
    };

    struct Data
    {
        double sampleRate = 0;
        int maximumBlockSize = 0;
        std::vector<int> blockLengths; // the partition of every case's signal, host style
        std::vector<int> latencies;    // by oversampling choice: what a freshly built oversampler reports
        std::vector<Case> cases;
        std::vector<Case> presets;     // named after a factory preset, with no values: the preset's state applied
    };

    // Runs the whole buffer through a processor in the blocks a host would send.
    template <typename Processor>
    void processInBlocks (Processor& processor, juce::AudioBuffer<float>& audio, const std::vector<int>& blockLengths)
    {
        juce::MidiBuffer midi;
        int start = 0;

        for (const auto length : blockLengths)
        {
            // The block refers to audio's own memory, so the processor overwrites the caller's
            // samples and nothing is copied back. Nothing clamps the range: the lengths must not
            // add up to more than the buffer holds. With lengths 256, 256, 100, 256 the fourth
            // block starts at sample 612.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            processor.processBlock (block, midi);
            start += length;
        }
    }

    namespace Detail
    {
        // Each channel becomes one binary value in the machine's own byte order; 1930 samples make
        // 7720 bytes. The sample count isn't stored, since toBuffer derives it from the size.
        inline juce::var toVar (const juce::AudioBuffer<float>& buffer)
        {
            juce::Array<juce::var> channels;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                channels.add (juce::MemoryBlock (buffer.getReadPointer (channel), sizeof (float) * (size_t) buffer.getNumSamples()));

            return channels;
        }

        // The first channel's size sets the length for all of them. A missing property, an empty
        // array or a non-binary entry gives an empty buffer.
        inline juce::AudioBuffer<float> toBuffer (const juce::var& value)
        {
            const auto* channels = value.getArray();

            if (channels == nullptr || channels->isEmpty() || channels->getReference (0).getBinaryData() == nullptr)
                return {};

            const auto numBytes = channels->getReference (0).getBinaryData()->getSize();
            juce::AudioBuffer<float> buffer (channels->size(), (int) (numBytes / sizeof (float)));

            for (int channel = 0; channel < channels->size(); ++channel)
            {
                const auto* data = channels->getReference (channel).getBinaryData();

                // Channels of unequal size discard the whole buffer, so a caller never gets one
                // that is only partly filled.
                if (data == nullptr || data->getSize() != numBytes)
                    return {};

                data->copyTo (buffer.getWritePointer (channel), 0, numBytes);
            }

            return buffer;
        }
    }

    inline bool write (const Data& data, const juce::File& file)
    {
        juce::ValueTree root ("REFERENCE");
        root.setProperty ("sampleRate", data.sampleRate, nullptr);
        root.setProperty ("maximumBlockSize", data.maximumBlockSize, nullptr);
        root.setProperty ("latencies", juce::Array<juce::var> (data.latencies.data(), (int) data.latencies.size()), nullptr);
        root.setProperty ("blockLengths", juce::Array<juce::var> (data.blockLengths.data(), (int) data.blockLengths.size()), nullptr);

        // Both lists share one body and differ only in node type, which is how read tells them
        // apart again.
        for (const auto& [type, cases] : { std::pair { "CASE", &data.cases }, std::pair { "PRESET", &data.presets } })
        for (const auto& item : *cases)
        {
            juce::ValueTree node (type);
            node.setProperty ("name", item.name, nullptr);
            node.setProperty ("input", Detail::toVar (item.input), nullptr);
            node.setProperty ("output", Detail::toVar (item.output), nullptr);
            node.setProperty ("state", item.state, nullptr);

            for (const auto& value : item.normalisedValues)
                node.appendChild (juce::ValueTree ("PARAM", { { "name", value.name.toString() }, { "value", value.value } }), nullptr);

            root.appendChild (node, nullptr);
        }

        // FileOutputStream opens an existing file at its end, so without the delete a new tree
        // would follow the old one and read would return the old.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        root.writeToStream (stream);
        return stream.getStatus().wasOk();
    }

    inline Data read (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        const auto root = juce::ValueTree::readFromStream (stream);
        Data data;

        // Any other root, including the invalid tree an unreadable stream gives, returns a default
        // Data with a sample rate of 0 and no cases.
        if (! root.hasType ("REFERENCE"))
            return data;

        data.sampleRate = root["sampleRate"];
        data.maximumBlockSize = root["maximumBlockSize"];
        // An absent property leaves its list empty.
        for (auto [key, list] : { std::pair { "latencies", &data.latencies }, std::pair { "blockLengths", &data.blockLengths } })
            if (const auto* values = root[key].getArray())
                for (const auto& value : *values)
                    list->push_back ((int) value);

        // Items keep their stored order within each list, and a node that isn't a PRESET counts as
        // a case.
        for (const auto& node : root)
        {
            // The empty braces hold the places of the parameter values and the state, which are
            // filled in below.
            Case item { node["name"].toString(), {}, Detail::toBuffer (node["input"]), Detail::toBuffer (node["output"]), {} };

            if (const auto* state = node["state"].getBinaryData())
                item.state = *state;

            for (const auto& parameter : node)
                item.normalisedValues.set (parameter["name"].toString(), parameter["value"]);

            (node.hasType ("PRESET") ? data.presets : data.cases).push_back (std::move (item));
        }

        return data;
    }
}
