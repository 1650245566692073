/*
 * Finds an installed LV2 plug-in by its URI, starts it and runs audio through it in place. load
 * does what is needed once, and the control ports then stay tied to the controls vector for as
 * long as the instance lives. process only points the audio ports at the buffer it is given and
 * runs the plug-in. The destructor also copes with a load that stopped halfway.
 */
#include "LilvPeer.h"

#include <lilv/lilv.h>

#include <cmath>

std::unique_ptr<LilvPeer> LilvPeer::load (const char* uri, double sampleRate, juce::String& error)
{
    // Owned from the start, so on each early return below the destructor frees the world.
    std::unique_ptr<LilvPeer> peer (new LilvPeer());
    peer->world = lilv_world_new();
    lilv_world_load_all (peer->world);

    auto* node = lilv_new_uri (peer->world, uri);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (peer->world), node);
    lilv_node_free (node);

    if (plugin == nullptr)
    {
        error = juce::String ("LV2 plug-in not installed: ") + uri;
        return {};
    }

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimums (numPorts), maximums (numPorts);
    // Sized once and never again: the instance keeps pointers to these elements, and a
    // reallocation would leave them dangling.
    peer->controls.resize (numPorts);
    // A bound or default that the plug-in does not declare comes back as NaN.
    lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), peer->controls.data());

    peer->instance = lilv_plugin_instantiate (plugin, sampleRate, nullptr);

    if (peer->instance == nullptr)
    {
        error = juce::String ("LV2 plug-in does not instantiate: ") + uri;
        return {};
    }

    auto* audioClass = lilv_new_uri (peer->world, LILV_URI_AUDIO_PORT);
    auto* controlClass = lilv_new_uri (peer->world, LILV_URI_CONTROL_PORT);
    auto* inputClass = lilv_new_uri (peer->world, LILV_URI_INPUT_PORT);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            (lilv_port_is_a (plugin, port, inputClass) ? peer->audioInputs : peer->audioOutputs).push_back (index);
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            // Its default, or the bottom of its range where it has none; outputs just need somewhere to write.
            if (std::isnan (peer->controls[index]))
                peer->controls[index] = std::isnan (minimums[index]) ? 0.0f : minimums[index];

            lilv_instance_connect_port (peer->instance, index, &peer->controls[index]);
        }
        else
        {
            lilv_instance_connect_port (peer->instance, index, nullptr);
        }
    }

    for (auto* each : { audioClass, controlClass, inputClass })
        lilv_node_free (each);

    lilv_instance_activate (peer->instance);
    return peer;
}

LilvPeer::~LilvPeer()
{
    if (instance != nullptr)
    {
        // The instance has to go before the world, which holds the plug-in's description.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    lilv_world_free (world);
}

void LilvPeer::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // The modulo lets ports outnumber channels: with four inputs and a stereo buffer, the third
    // and fourth read channels 0 and 1 again. The buffer needs at least one channel.
    for (size_t i = 0; i < audioInputs.size(); ++i)
        lilv_instance_connect_port (instance, audioInputs[i], buffer.getWritePointer ((int) i % buffer.getNumChannels()));

    for (size_t i = 0; i < audioOutputs.size(); ++i)
        lilv_instance_connect_port (instance, audioOutputs[i], buffer.getWritePointer ((int) i % buffer.getNumChannels()));

    lilv_instance_run (instance, (uint32_t) buffer.getNumSamples());
}
