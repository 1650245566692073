// The factory presets as hosts apply them: an LV2 host's programs (the bundle's pset:Preset
// entries) and the .vstpreset files through JUCE's VST3 hosting. Each gives what the renderer's
// --preset gives (the reference), leaves Oversample where the user set it, and a damaged preset
// file changes nothing. A user preset saved by the plug-in's own library loads in the VST3 too.

#include "HostTestSetup.h"

namespace
{
    using HostTestSetup::reference;

    constexpr float oversampleFourTimes = 0.5f; // normalised "4x" of the range 0..4

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& format)
    {
        return HostTestSetup::load (format, reference.sampleRate, reference.maximumBlockSize);
    }

    juce::MemoryBlock presetFile (const juce::String& name)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (HostTestSetup::vst3Presets.getChildFile (name + ".vstpreset").loadFileAsData (data)) << name;
        return data;
    }

    // What VST3PluginFormat::setStateFromVSTPresetFile does, through the extension that replaces it.
    bool setVst3Preset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
    {
        struct PresetSetter : juce::ExtensionsVisitor
        {
            explicit PresetSetter (const juce::MemoryBlock& data) : file (data) {}
            void visitVST3Client (const VST3Client& client) override { accepted = client.setPreset (file); }

            const juce::MemoryBlock& file;
            bool accepted = false;
        } setter { file };

        plugin.getExtensions (setter);
        return setter.accepted;
    }

    // The host's way of applying the named preset: false when it has no such preset or refuses it.
    bool applyPreset (juce::AudioPluginInstance& plugin, const juce::String& format, const juce::String& name)
    {
        if (format == "VST3")
            return setVst3Preset (plugin, presetFile (name));

        for (int program = 0; program < plugin.getNumPrograms(); ++program)
        {
            if (plugin.getProgramName (program) == name)
            {
                plugin.setCurrentProgram (program);
                return true;
            }
        }

        return false;
    }

    std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* parameter : pluginParameters (plugin))
            values.push_back (parameter->getValue());
        return values;
    }

    class HostedPresets : public ::testing::TestWithParam<juce::String> {};
}

TEST_P (HostedPresets, EachPresetSoundsAsTheRendererMakesItAndKeepsOversample)
{
    ASSERT_FALSE (reference.presets.empty());

    for (const auto& item : reference.presets)
    {
        SCOPED_TRACE (item.name);
        {
            const auto plugin = load (GetParam());
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (applyPreset (*plugin, GetParam(), item.name));
            plugin->prepareToPlay (reference.sampleRate, reference.maximumBlockSize);

            juce::AudioBuffer<float> audio;
            audio.makeCopyOf (item.input);
            Reference::processInBlocks (*plugin, audio, reference.blockLengths);
            HostTestSetup::expectSameSamples (audio, item.output);
        }

        const auto plugin = load (GetParam());
        ASSERT_NE (plugin, nullptr);
        auto* oversample = findParameter (*plugin, "Oversample");
        ASSERT_NE (oversample, nullptr);
        oversample->setValueNotifyingHost (oversampleFourTimes);
        settle (*plugin);
        ASSERT_TRUE (applyPreset (*plugin, GetParam(), item.name));
        settle (*plugin);
        EXPECT_EQ (oversample->getValue(), oversampleFourTimes);
    }
}

TEST (HostedPresetsLv2, OffersExactlyTheBankAsPrograms)
{
    const auto plugin = load ("LV2");
    ASSERT_NE (plugin, nullptr);
    juce::StringArray programs, bank;

    for (int program = 0; program < plugin->getNumPrograms(); ++program)
        programs.add (plugin->getProgramName (program));

    for (const auto& item : reference.presets)
        bank.add (item.name);

    programs.sort (false);
    bank.sort (false);
    EXPECT_EQ (programs, bank);
}

TEST (HostedPresetsVst3, DamagedPresetFilesChangeNothing)
{
    const auto intact = presetFile (reference.presets.front().name);
    ASSERT_GT (intact.getSize(), 100u);

    // Header and chunk list both matter: a file cut anywhere, or with its state or list altered.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> damaged;
    for (const size_t length : { size_t { 0 }, size_t { 4 }, size_t { 47 }, size_t { 48 }, size_t { 60 }, intact.getSize() - 40, intact.getSize() - 1 })
        damaged.emplace_back ("cut to " + juce::String ((int) length) + " bytes", juce::MemoryBlock (intact.getData(), length));

    // The class ID, the state's magic number, its length field (now shorter than the text), its
    // root tag, and the chunk list's ID and offset of the state. (A changed parameter ID, version
    // or byte of the wrapper's private data leaves a preset that loads.)
    const auto rootTag = (size_t) intact.toString().indexOf ("<PARAMETERS") + 1;

    for (const size_t offset : { size_t { 40 }, size_t { 48 }, size_t { 52 }, rootTag, intact.getSize() - 20, intact.getSize() - 10 })
    {
        auto copy = intact;
        copy[offset] = (char) (copy[offset] ^ 0x5a);
        damaged.emplace_back ("byte " + juce::String ((int) offset) + " altered", copy);
    }

    for (const auto& [name, file] : damaged)
    {
        SCOPED_TRACE (name);
        const auto plugin = load ("VST3");
        ASSERT_NE (plugin, nullptr);
        findParameter (*plugin, "Drive")->setValueNotifyingHost (0.75f);
        settle (*plugin);
        const auto before = valuesOf (*plugin);

        setVst3Preset (*plugin, file);
        settle (*plugin);
        EXPECT_EQ (valuesOf (*plugin), before);
    }
}

TEST (HostedPresetsVst3, AUserPresetSavedByTheLibraryLoadsAndKeepsOversample)
{
    juce::MemoryBlock file;
    ASSERT_TRUE (HostTestSetup::userPresets.getChildFile (juce::String (Reference::userPresetName) + ".vstpreset").loadFileAsData (file));
    const auto& saved = reference.cases.front();

    const auto plugin = load ("VST3");
    ASSERT_NE (plugin, nullptr);
    auto* oversample = findParameter (*plugin, "Oversample");
    ASSERT_NE (oversample, nullptr);
    oversample->setValueNotifyingHost (oversampleFourTimes);
    settle (*plugin);

    ASSERT_TRUE (setVst3Preset (*plugin, file));
    settle (*plugin);

    for (auto* parameter : pluginParameters (*plugin))
    {
        const auto name = parameter->getName (100);
        const auto expected = name == "Oversample" ? oversampleFourTimes : static_cast<float> (saved.normalisedValues[name]);
        EXPECT_EQ (parameter->getValue(), expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPresets, ::testing::Values (juce::String ("VST3"), juce::String ("LV2")),
                          [] (const auto& test) { return test.param.toStdString(); });
