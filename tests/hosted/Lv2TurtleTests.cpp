// The built LV2 bundle read with lilv, the library hosts read it with: every parameter keeps the
// URI, range and default JUCE declares for it, and carries the symbol, unit or named choices the build
// adds; the presets are exactly the factory bank.

#include "presets/FactoryPresets.h"
#include "ProcessorFixture.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace
{
    // These deleters let unique_ptr release what lilv hands over to the caller. Nodes reached
    // through a collection, by lilv_nodes_get or lilv_nodes_get_first, belong to that collection
    // and must not be wrapped in Node, or they would be freed twice.
    struct NodeDeleter { void operator() (LilvNode* node) const { lilv_node_free (node); } };
    struct NodesDeleter { void operator() (LilvNodes* nodes) const { lilv_nodes_free (nodes); } };
    struct WorldDeleter { void operator() (LilvWorld* world) const { lilv_world_free (world); } };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;
    using Nodes = std::unique_ptr<LilvNodes, NodesDeleter>;

    // The bundle alone, loaded as a host loads it, and the plug-in's parameters as the processor has them.
    class Lv2Bundle : public ::testing::Test
    {
    protected:
        // Runs once before the suite's first test, so the tests share one world. What a test loads
        // into it, as the preset test does, stays there for those that follow.
        static void SetUpTestSuite()
        {
            world.reset (lilv_world_new());
            // lilv wants a bundle's URI to end in a slash, since the file names in its manifest
            // are resolved against it.
            const Node bundle { lilv_new_file_uri (world.get(), nullptr, CORVANE_LV2_BUNDLE "/") };
            lilv_world_load_bundle (world.get(), bundle.get());
            // The plug-in found here belongs to the world and is null when the bundle doesn't
            // declare the URI; SetUp turns that into a failure.
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri (CORVANE_LV2_URI).get());

            // Loading the bundle reads its manifest. The queries below go straight to the world's
            // data, so the files the manifest refers to for the plug-in must be read in first.
            if (plugin != nullptr)
                lilv_world_load_resource (world.get(), lilv_plugin_get_uri (plugin));
        }

        // The plug-in pointer dies with the world, so nothing may use it after this until the
        // suite is set up again.
        static void TearDownTestSuite() { world.reset(); }

        void SetUp() override
        {
            // A fatal failure in SetUp keeps the test body from running, so the tests can use the
            // plug-in without checking it for null.
            ASSERT_NE (plugin, nullptr) << "no plug-in " CORVANE_LV2_URI " in " CORVANE_LV2_BUNDLE;
            ASSERT_TRUE (lilv_plugin_verify (plugin));
        }

        static Node uri (const char* text) { return Node { lilv_new_uri (world.get(), text) }; }
        // The parameter's ID follows the plug-in's URI after a colon, so "drive" gives a URI
        // ending in ":drive".
        static Node parameterUri (const juce::String& id) { return uri ((CORVANE_LV2_URI ":" + id).toRawUTF8()); }

        // The null object matches any value. A property that is absent shows as a size of 0 and as
        // a loop with no turns.
        static Nodes objects (const LilvNode* subject, const char* predicate)
        {
            return Nodes { lilv_world_find_nodes (world.get(), subject, uri (predicate).get(), nullptr) };
        }

        // The value of a property a subject must have exactly once (a second copy would conflict).
        static std::optional<float> onlyNumber (const LilvNode* subject, const char* predicate)
        {
            const auto found = objects (subject, predicate);
            if (lilv_nodes_size (found.get()) != 1)
                return std::nullopt;

            const auto* node = lilv_nodes_get_first (found.get());
            // Turtle reads 24 as an integer and 24.0 as a decimal, so both kinds of node are
            // accepted. Anything else gives an empty optional, which equals no number and so fails
            // the caller's comparison.
            if (! lilv_node_is_float (node) && ! lilv_node_is_int (node))
                return std::nullopt;

            return lilv_node_as_float (node);
        }

        // The order of the result is lilv's own. Callers expect at most one URI, so they compare
        // without sorting.
        static std::vector<juce::String> objectUris (const LilvNode* subject, const char* predicate)
        {
            std::vector<juce::String> uris;
            const auto found = objects (subject, predicate);
            LILV_FOREACH (nodes, i, found.get())
                uris.emplace_back (lilv_node_as_string (lilv_nodes_get (found.get(), i)));
            return uris;
        }

        static inline std::unique_ptr<LilvWorld, WorldDeleter> world;
        static inline const LilvPlugin* plugin = nullptr;
        // Not static: each test gets a new processor, with its parameters at their defaults.
        HalvekAudioProcessor processor;
    };

    TEST_F (Lv2Bundle, DeclaresEveryParameterWithItsUriRangeAndDefault)
    {
        const auto* pluginUri = lilv_plugin_get_uri (plugin);
        // The loop below asks about the processor's parameters and would miss an extra one in the
        // bundle; the count catches it. A new parameter means changing this number and the
        // descriptions table.
        EXPECT_EQ (lilv_nodes_size (objects (pluginUri, LV2_PATCH__writable).get()), 7u);

        for (auto* parameter : processor.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            SCOPED_TRACE (ranged.getParameterID());
            const auto node = parameterUri (ranged.getParameterID());
            const auto& range = ranged.getNormalisableRange();

            EXPECT_TRUE (lilv_world_ask (world.get(), pluginUri, uri (LV2_PATCH__writable).get(), node.get()));
            EXPECT_TRUE (lilv_world_ask (world.get(), pluginUri, uri (LV2_PATCH__readable).get(), node.get()));
            // Comparing whole lists makes a second type or range fail just as a missing one does.
            EXPECT_EQ (objectUris (node.get(), LILV_NS_RDF "type"), std::vector<juce::String> { LV2_CORE_PREFIX "Parameter" });
            EXPECT_EQ (objectUris (node.get(), LILV_NS_RDFS "range"), std::vector<juce::String> { LV2_ATOM__Float });
            EXPECT_EQ (onlyNumber (node.get(), LV2_CORE__minimum), range.start);
            EXPECT_EQ (onlyNumber (node.get(), LV2_CORE__maximum), range.end);
            // The processor holds its default normalised to 0..1, while the bundle states it in
            // the parameter's own units: on Oversample's range of 0 to 4, 0.5 becomes 2.
            EXPECT_EQ (onlyNumber (node.get(), LV2_CORE__default), ranged.convertFrom0to1 (ranged.getDefaultValue()));

            // What hosts such as jalv address the parameter by (`jalv -c drive=6`).
            const Node symbol { lilv_world_get_symbol (world.get(), node.get()) };
            EXPECT_STREQ (lilv_node_as_string (symbol.get()), ranged.getParameterID().toRawUTF8());
        }
    }

    TEST_F (Lv2Bundle, ListsExactlyTheFactoryBankByLabel)
    {
        const Nodes presets { lilv_plugin_get_related (plugin, uri (LV2_PRESETS__Preset).get()) };
        std::vector<juce::String> labels;

        LILV_FOREACH (nodes, i, presets.get())
        {
            const auto* preset = lilv_nodes_get (presets.get(), i);
            // A preset's label may stand in a file that the manifest merely refers to, so that
            // file is loaded before the label is looked up.
            lilv_world_load_resource (world.get(), preset);
            const auto found = objects (preset, LILV_NS_RDFS "label");
            ASSERT_EQ (lilv_nodes_size (found.get()), 1u) << lilv_node_as_uri (preset);
            labels.emplace_back (lilv_node_as_string (lilv_nodes_get_first (found.get())));
        }

        std::vector<juce::String> bank;
        for (const auto& preset : factoryPresets())
            bank.emplace_back (preset.name);

        // Neither order matters, but duplicates do: sorted lists, unlike sets, still differ when a
        // preset appears twice.
        std::sort (labels.begin(), labels.end());
        std::sort (bank.begin(), bank.end());
        EXPECT_EQ (labels, bank);
    }

    TEST_F (Lv2Bundle, NamesTheAuthorWithoutAnEmptyMailbox)
    {
        const Node name { lilv_plugin_get_author_name (plugin) };
        const Node email { lilv_plugin_get_author_email (plugin) };
        ASSERT_NE (name, nullptr);
        EXPECT_STREQ (lilv_node_as_string (name.get()), "Halvek");
        // A null node means that no address is declared at all; an empty one would still give a
        // node.
        EXPECT_EQ (email, nullptr);
    }

    // Units where a value has one; the modes are named instead, every whole value from 0 up.
    struct Description
    {
        const juce::String& id;
        // Null where the bundle must declare no unit.
        const char* unit;
        bool named;
    };

    // Each row has either a unit or named choices, not both.
    const Description descriptions[] = {
        { inputID, LV2_UNITS__db, false },
        { driveID, LV2_UNITS__db, false },
        { textureID, LV2_UNITS__pc, false },
        { colorID, nullptr, true },
        { oversampleID, nullptr, true },
        { mixID, LV2_UNITS__pc, false },
        { outputID, LV2_UNITS__db, false },
    };

    TEST_F (Lv2Bundle, GivesTheLevelsTheirUnits)
    {
        for (const auto& description : descriptions)
        {
            SCOPED_TRACE (description.id);
            const auto expected = description.unit != nullptr ? std::vector<juce::String> { description.unit }
                                                              : std::vector<juce::String>();
            EXPECT_EQ (objectUris (parameterUri (description.id).get(), LV2_UNITS__unit), expected);
        }
    }

    TEST_F (Lv2Bundle, NamesEveryChoiceAsThePlugInShowsIt)
    {
        for (const auto& description : descriptions)
        {
            SCOPED_TRACE (description.id);
            auto& parameter = *processor.valueTreeState.getParameter (description.id);
            const auto scalePoints = objects (parameterUri (description.id).get(), LV2_CORE__scalePoint);

            if (! description.named)
            {
                // Named values on a continuous parameter would be a mistake in the bundle, so
                // their absence is checked too.
                EXPECT_EQ (lilv_nodes_size (scalePoints.get()), 0u);
                continue;
            }

            // Keyed by value: a repeated or missing value shows as a wrong count or a missing key.
            std::map<float, juce::String> labels;
            LILV_FOREACH (nodes, i, scalePoints.get())
            {
                const auto* point = lilv_nodes_get (scalePoints.get(), i);
                const auto value = onlyNumber (point, LILV_NS_RDF "value");
                const auto label = objects (point, LILV_NS_RDFS "label");
                // Both checks must pass before the value and the label are read below.
                ASSERT_TRUE (value.has_value());
                ASSERT_EQ (lilv_nodes_size (label.get()), 1u);
                labels.emplace (*value, lilv_node_as_string (lilv_nodes_get_first (label.get())));
            }

            // The range's end gives the number of choices: an end of 4 means the values 0 to 4, so
            // five points. With points at 0, 1, 2, 2 and 4 the count still fits, but looking up 3
            // in the map yields an empty string, which doesn't match the plug-in's text.
            const auto last = static_cast<int> (parameter.getNormalisableRange().end);
            ASSERT_EQ (lilv_nodes_size (scalePoints.get()), static_cast<unsigned> (last + 1));
            for (int value = 0; value <= last; ++value)
                EXPECT_EQ (labels[static_cast<float> (value)], parameter.getText (parameter.convertTo0to1 (static_cast<float> (value)), 1024))
                    << "value " << value;
        }
    }
}
