#pragma once

// A CLAP host written on the CLAP headers alone, as the reference a CLAP is judged by: it loads the
// .clap with dlopen, takes clap_entry and the plug-in factory, and drives one instance through the
// plug-in API and the params, state, latency, timer-support and posix-fd-support extensions, all
// on the calling thread. No JUCE and no wrapper code.

#include <clap/clap.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ClapLibrary;

class ClapInstance
{
public:
    struct ParameterEvent
    {
        clap_id id;
        double value;
        uint32_t time = 0;
    };

    // Loads the file (once per process) and makes an instance of the plug-in with the given id;
    // nullptr with the reason in error when any step fails.
    static std::unique_ptr<ClapInstance> create (const std::string& file, const std::string& pluginId, std::string& error);
    ~ClapInstance();

    const clap_plugin_descriptor& descriptor() const { return *plugin->desc; }

    uint32_t parameterCount() const;
    std::optional<clap_param_info> parameterInfo (uint32_t index) const;
    std::optional<clap_id> parameterId (const std::string& name) const;
    std::optional<double> parameterValue (clap_id id) const;
    std::optional<std::string> valueToText (clap_id id, double value) const;
    std::optional<double> textToValue (clap_id id, const std::string& text) const;

    // Parameter events outside processing, through params.flush.
    void flush (const std::vector<ParameterEvent>& events);

    bool activate (double sampleRate, uint32_t maximumFrames);
    void deactivate();
    bool isActive() const { return active; }

    // One process call over the channels in place (the host's buffers for input and output),
    // with the events at their times; starts processing first if need be.
    clap_process_status process (float* const* channels, uint32_t numChannels, uint32_t numFrames,
                                 const std::vector<ParameterEvent>& events);

    std::optional<std::vector<uint8_t>> saveState() const;
    bool loadState (const std::vector<uint8_t>& bytes);

    uint32_t latency() const;

    // What the host was asked for since the last call.
    bool takeRestartRequest();
    bool takeLatencyChange();

    // Runs the plug-in's timers, its file descriptors that are ready and the main-thread callback
    // it asked for: the host's main loop, once.
    void idle();

private:
    ClapInstance() = default;

    template <typename Extension>
    const Extension* extension (const char* id) const;

    static const void* hostExtension (const clap_host* host, const char* id);
    static ClapInstance& of (const clap_host* host);

    struct Timer { clap_id id; uint32_t periodMs; };

    std::shared_ptr<ClapLibrary> library;
    clap_host host {};
    const clap_plugin* plugin = nullptr;
    bool active = false, processing = false;
    bool restartRequested = false, latencyChanged = false, callbackRequested = false;
    std::vector<Timer> timers;
    std::vector<int> fds;
    clap_id nextTimerId = 1;
    int64_t steadyTime = 0;
};
