#include "Lv2BundleTurtle.h"

#include "GeneratedFile.h"
#include "Parameters.h"
#include "PresetState.h"

#include <stdexcept>

namespace
{
    // The first line of everything the build appends: a file that has it has been amended already.
    const juce::String marker { "# Added by the Corvane build (tools/presets); JUCE's LV2 helper wrote what stands above." };

    const juce::String prefixes { "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n" };

    juce::String plugPrefix (const juce::String& pluginUri)
    {
        return "@prefix plug:  <" + pluginUri + ":> .\n\n";
    }

    // Only names the generator has checked (FactoryPresets' rules) or the processor's own texts
    // reach a Turtle string; a quote or backslash in one would end it.
    juce::String quoted (const juce::String& text)
    {
        if (text.containsAnyOf ("\"\\\n\r"))
            throw std::runtime_error ("'" + text.toStdString() + "' cannot stand in a Turtle string");

        return "\"" + text + "\"";
    }

    // The parameters carry no label (hosts show their text bare; only the editor adds units), so
    // the LV2 unit comes from the table's: the text boxes' dB and percent; the modes have none.
    juce::String lv2UnitOf (const ParameterFacts& facts)
    {
        const auto unit = juce::String (facts.unit).trim();

        if (unit == "dB")
            return "units:db";

        if (unit == "%")
            return "units:pc";

        return {};
    }

    juce::String presetUri (const FactoryPreset& preset)
    {
        return "plug:preset-" + presetSlug (preset.name);
    }

    juce::String checkedName (const FactoryPreset& preset, const std::vector<FactoryPreset>& bank)
    {
        if (const auto problem = presetNameProblem (preset.name, bank); problem.isNotEmpty())
            throw std::runtime_error ("preset '" + juce::String (preset.name).toStdString() + "': " + problem.toStdString());

        return quoted (preset.name);
    }

    struct Correction
    {
        juce::String wrong, right;
    };

    // The file as JUCE wrote it with the corrections made and the additions after the marker.
    // An amended file keeps its corrected part and gets the additions afresh.
    void amend (const juce::File& file, const std::vector<Correction>& corrections, const juce::String& additions)
    {
        auto text = readGeneratedText (file);
        const auto earlier = text.indexOf ("\n" + marker + "\n");

        if (earlier >= 0)
        {
            text = text.substring (0, earlier);
        }
        else
        {
            for (const auto& correction : corrections)
            {
                if (! text.contains (correction.wrong))
                    throw std::runtime_error (file.getFullPathName().toStdString() + " is not as JUCE 7.0.5 writes it: no '"
                                              + correction.wrong.toStdString() + "'");

                text = text.replace (correction.wrong, correction.right);
            }
        }

        writeGeneratedFile (file, text + "\n" + marker + "\n" + additions);
    }
}

namespace Lv2BundleTurtle
{
    juce::String parameterAdditions (juce::AudioProcessor& processor, const juce::String& pluginUri)
    {
        // lv2:Plugin is not a doap:Project to the validator, which then refuses the maintainer and
        // release JUCE gives it; hosts read the author from that maintainer.
        juce::String turtle = prefixes + plugPrefix (pluginUri) + "<" + pluginUri + "> a doap:Project .\n\n";

        for (auto* node : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (node);

            if (parameter == nullptr)
                throw std::runtime_error ("a parameter without an ID");

            turtle << "plug:" << parameter->getParameterID() << "\n\tlv2:symbol " << quoted (parameter->getParameterID());

            const auto& facts = parameterFacts (parameter->getParameterID());

            if (const auto unit = lv2UnitOf (facts); unit.isNotEmpty())
                turtle << " ;\n\tunits:unit " << unit;

            const auto names = facts.choices();

            for (int i = 0; i < names.size(); ++i)
                turtle << (i == 0 ? " ;\n\tlv2:scalePoint\n" : " ,\n") << "\t\t[ rdfs:label " << quoted (names[i])
                       << " ; rdf:value " << juce::String (parameter->getNormalisableRange().start + (float) i, 1) << " ]";

            turtle << " .\n\n";
        }

        return turtle;
    }

    juce::String presets (const std::vector<FactoryPreset>& bank, const juce::String& pluginUri)
    {
        // JUCE's LV2 wrapper stores and restores the state block, base64, under this key.
        juce::String turtle = prefixes + plugPrefix (pluginUri)
                            + "plug:StateString\n\ta rdf:Property ;\n\trdfs:label \"Plug-in state\" ;\n"
                              "\trdfs:comment \"The plug-in's state block in base64, as the plug-in saves it.\" .\n\n";

        for (const auto& preset : bank)
        {
            turtle << presetUri (preset) << "\n"
                   << "\ta pset:Preset ;\n"
                   << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                   << "\trdfs:label " << checkedName (preset, bank) << " ;\n"
                   << "\trdfs:comment " << quoted (preset.purpose) << " ;\n"
                   << "\tstate:state [ plug:StateString \"" << presetState (preset).toBase64Encoding() << "\" ] .\n\n";
        }

        return turtle;
    }

    juce::String manifestAdditions (const std::vector<FactoryPreset>& bank, const juce::String& pluginUri)
    {
        juce::String turtle = prefixes + plugPrefix (pluginUri);

        for (const auto& preset : bank)
            turtle << presetUri (preset) << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << pluginUri << "> ;\n"
                   << "\trdfs:label " << checkedName (preset, bank) << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";

        return turtle;
    }

    void amendBundle (const juce::File& bundle, juce::AudioProcessor& processor, const juce::String& pluginUri)
    {
        const auto& bank = factoryPresets();

        // An empty mailbox, which hosts show as a file of the bundle.
        amend (bundle.getChildFile ("dsp.ttl"), { { "\t\tfoaf:mbox <> ;\n", "" } }, parameterAdditions (processor, pluginUri));

        // ui:noUserResize is a feature (and the window resizes), not extension data; opts:interface is
        // extension data, not a feature. Each stays where it belongs.
        amend (bundle.getChildFile ("ui.ttl"),
               { { "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;", "\t\topts:interface ,\n\t\tui:resize ;" },
                 { "\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;", "\t\tui:resize ,\n\t\topts:options ;" } },
               {});

        // JUCE lists the one program as a preset "Untitled"; the bank takes its place.
        const juce::String program { "<" + pluginUri + ":preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri + "> ;\n"
                                     "\trdfs:label \"Untitled\" ;\n" };
        amend (bundle.getChildFile ("manifest.ttl"), { { program + "\tstate:state [ <" + pluginUri + ":Program> \"0\"^^xsd:int ; ] .\n\n", "" } },
               manifestAdditions (bank, pluginUri));

        writeGeneratedFile (bundle.getChildFile ("presets.ttl"), presets (bank, pluginUri));
    }
}
