/*
 * Loads a .clap file and plays the host's part for one plug-in instance on behalf of tests.
 * ClapLibrary holds the loaded module, shared by the instances made from the same file, and
 * ClapInstance drives the plug-in through create, activate, process and deactivate. Calls from the
 * plug-in come back through the clap_host table, whose host_data leads to the instance; they
 * mostly set flags or fill lists there. The take functions hand some of those flags to the caller,
 * while idle() serves timers, descriptors and the callback request.
 */
#include "ClapHost.h"

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <poll.h>
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

// The loaded .clap: clap_entry's init once, deinit when the last instance has gone.
class ClapLibrary
{
public:
    // Returns the library already loaded for this file or loads it; on failure the result is null
    // and error says why. The half-built library then cleans up after itself in its destructor.
    static std::shared_ptr<ClapLibrary> open (const std::string& file, std::string& error)
    {
        // Weak pointers let instances share a library without the map keeping it loaded. Once the
        // last instance has gone, lock() gives null and the file is loaded again.
        static std::map<std::string, std::weak_ptr<ClapLibrary>> opened;

        if (auto existing = opened[file].lock())
            return existing;

        auto library = std::shared_ptr<ClapLibrary> (new ClapLibrary());
        library->handle = openLibrary (file);

        if (library->handle == nullptr)
        {
            error = "cannot load " + file;
            return nullptr;
        }

        library->entry = reinterpret_cast<const clap_plugin_entry*> (symbol (library->handle, "clap_entry"));

        // The order matters: the version is checked before init is called, since an incompatible
        // entry may not have the layout expected here.
        if (library->entry == nullptr || ! clap_version_is_compatible (library->entry->clap_version) || ! library->entry->init (file.c_str()))
        {
            error = "no compatible clap_entry, or its init failed";
            return nullptr;
        }

        // Set before the factory is looked up, so that a library without a factory still has its
        // init matched by a deinit.
        library->initialised = true;
        library->factory = static_cast<const clap_plugin_factory*> (library->entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

        if (library->factory == nullptr)
        {
            error = "no plug-in factory";
            return nullptr;
        }

        // Entered only once everything has worked, so a later open() tries a failed file again.
        opened[file] = library;
        return library;
    }

    // deinit is code inside the library, so it has to run before the library is unloaded, and only
    // after an init that succeeded.
    ~ClapLibrary()
    {
        if (initialised)
            entry->deinit();

        if (handle != nullptr)
            closeLibrary (handle);
    }

#ifdef _WIN32
    static void* openLibrary (const std::string& file) { return LoadLibraryA (file.c_str()); }
    static void* symbol (void* library, const char* name) { return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name)); }
    static void closeLibrary (void* library) { FreeLibrary (static_cast<HMODULE> (library)); }
#else
    // RTLD_NOW makes a missing symbol fail here and not in the middle of a test; RTLD_LOCAL keeps
    // the plug-in's symbols from serving libraries loaded later.
    static void* openLibrary (const std::string& file) { return dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL); }
    static void* symbol (void* library, const char* name) { return dlsym (library, name); }
    static void closeLibrary (void* library) { dlclose (library); }
#endif

    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
    bool initialised = false;
};

namespace
{
    // Presents parameter changes as a CLAP input event list. The list points back at this object,
    // so it must stay where it was built, and alive, until the plug-in's call returns. Events keep
    // the order given; CLAP expects them sorted by time, which is up to the caller.
    struct EventList
    {
        const std::vector<ClapInstance::ParameterEvent>& events;
        std::vector<clap_event_param_value> storage;

        explicit EventList (const std::vector<ClapInstance::ParameterEvent>& toSend) : events (toSend)
        {
            for (const auto& event : events)
            {
                clap_event_param_value value {};
                value.header = { sizeof (value), event.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                value.param_id = event.id;
                // In CLAP, -1 is a wildcard: the change applies to the parameter as a whole and
                // not to one note, port, channel or key.
                value.note_id = -1;
                value.port_index = -1;
                value.channel = -1;
                value.key = -1;
                value.value = event.value;
                storage.push_back (value);
            }

            list.ctx = this;
            list.size = [] (const clap_input_events* self) { return (uint32_t) static_cast<EventList*> (self->ctx)->storage.size(); };
            list.get = [] (const clap_input_events* self, uint32_t index) -> const clap_event_header_t*
            {
                // The pointer handed out stays valid because storage no longer grows once the
                // constructor is done.
                auto& stored = static_cast<EventList*> (self->ctx)->storage;
                return index < stored.size() ? &stored[index].header : nullptr;
            };
        }

        clap_input_events list {};
    };

    // The plug-in's own output events are not needed here.
    const clap_output_events discardedEvents { nullptr, [] (const clap_output_events*, const clap_event_header_t*) { return true; } };

    // Saving appends to bytes and leaves position alone; loading reads from position onwards.
    struct ByteStream
    {
        std::vector<uint8_t> bytes;
        size_t position = 0;
    };
}

std::unique_ptr<ClapInstance> ClapInstance::create (const std::string& file, const std::string& pluginId, std::string& error)
{
    std::unique_ptr<ClapInstance> instance (new ClapInstance());
    // The instance shares ownership of the library, which keeps the plug-in's code loaded for as
    // long as the instance exists.
    instance->library = ClapLibrary::open (file, error);

    if (instance->library == nullptr)
        return nullptr;

    auto& host = instance->host;
    host.clap_version = CLAP_VERSION;
    // The table has to be complete before create_plugin, as the plug-in may call the host from its
    // init. The instance lives on the heap, so this pointer holds when the unique_ptr is moved.
    host.host_data = instance.get();
    host.name = "Corvane CLAP test host";
    host.vendor = "Halvek";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = hostExtension;
    // Requests are only noted here, not carried out: takeRestartRequest() reports this one, and
    // idle() answers the callback request.
    host.request_restart = [] (const clap_host* self) { of (self).restartRequested = true; };
    host.request_process = [] (const clap_host*) {};
    host.request_callback = [] (const clap_host* self) { of (self).callbackRequested = true; };

    const auto* factory = instance->library->factory;
    instance->plugin = factory->create_plugin (factory, &instance->host, pluginId.c_str());

    if (instance->plugin == nullptr)
    {
        error = "the factory made no plug-in for " + pluginId;
        return nullptr;
    }

    if (! instance->plugin->init (instance->plugin))
    {
        error = "init failed";
        // A plug-in whose init failed must still be destroyed. Clearing the pointer keeps the
        // destructor from doing it a second time.
        instance->plugin->destroy (instance->plugin);
        instance->plugin = nullptr;
        return nullptr;
    }

    return instance;
}

ClapInstance::~ClapInstance()
{
    if (plugin == nullptr)
        return;

    // CLAP wants a plug-in deactivated before it is destroyed. The library member is released
    // after this body, so destroy still runs in loaded code.
    deactivate();
    plugin->destroy (plugin);
}

ClapInstance& ClapInstance::of (const clap_host* host)
{
    return *static_cast<ClapInstance*> (host->host_data);
}

// Answers the plug-in's question for a host extension. The tables are static because the plug-in
// may keep the pointers; what belongs to one instance is reached through of().
const void* ClapInstance::hostExtension (const clap_host*, const char* id)
{
    static const clap_host_latency latency { [] (const clap_host* self) { of (self).latencyChanged = true; } };
    // Rescan, clear and flush requests need no action, since parameter details and values are
    // asked of the plug-in afresh at each call.
    static const clap_host_params params { [] (const clap_host*, clap_param_rescan_flags) {},
                                           [] (const clap_host*, clap_id, clap_param_clear_flags) {},
                                           [] (const clap_host*) {} };
    static const clap_host_state state { [] (const clap_host*) {} };
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* self, uint32_t periodMs, clap_id* timerId)
        {
            auto& instance = of (self);
            *timerId = instance.nextTimerId++;
            // The period is stored, but idle() doesn't consult it: each call fires the registered
            // timers once.
            instance.timers.push_back ({ *timerId, periodMs });
            return true;
        },
        [] (const clap_host* self, clap_id timerId)
        {
            auto& timers = of (self).timers;
            timers.erase (std::remove_if (timers.begin(), timers.end(), [timerId] (const Timer& t) { return t.id == timerId; }), timers.end());
            return true;
        }
    };
    static const clap_host_posix_fd_support fdSupport {
        [] (const clap_host* self, int fd, clap_posix_fd_flags_t) { of (self).fds.push_back (fd); return true; },
        [] (const clap_host*, int, clap_posix_fd_flags_t) { return true; },
        [] (const clap_host* self, int fd)
        {
            auto& fds = of (self).fds;
            fds.erase (std::remove (fds.begin(), fds.end(), fd), fds.end());
            return true;
        }
    };

    const std::pair<const char*, const void*> extensions[] { { CLAP_EXT_LATENCY, &latency }, { CLAP_EXT_PARAMS, &params },
                                                             { CLAP_EXT_STATE, &state }, { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
                                                             { CLAP_EXT_POSIX_FD_SUPPORT, &fdSupport } };

    // The IDs are compared as text, because the plug-in's copy of a string has another address
    // than the host's.
    for (const auto& [name, extension] : extensions)
        if (std::strcmp (name, id) == 0)
            return extension;

    return nullptr;
}

template <typename Extension>
const Extension* ClapInstance::extension (const char* id) const
{
    // Null when the plug-in lacks the extension, so callers check before use. The caller must name
    // the type that belongs to the ID, as the cast can't verify it.
    return static_cast<const Extension*> (plugin->get_extension (plugin, id));
}

uint32_t ClapInstance::parameterCount() const
{
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    return params != nullptr ? params->count (plugin) : 0;
}

std::optional<clap_param_info> ClapInstance::parameterInfo (uint32_t index) const
{
    clap_param_info info {};
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    if (params == nullptr || ! params->get_info (plugin, index, &info))
        return std::nullopt;

    return info;
}

std::optional<clap_id> ClapInstance::parameterId (const std::string& name) const
{
    // The name must match exactly, and the first of several parameters with the same name wins.
    for (uint32_t i = 0; i < parameterCount(); ++i)
        if (const auto info = parameterInfo (i); info && name == info->name)
            return info->id;

    return std::nullopt;
}

std::optional<double> ClapInstance::parameterValue (clap_id id) const
{
    double value = 0;
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    if (params == nullptr || ! params->get_value (plugin, id, &value))
        return std::nullopt;

    return value;
}

std::optional<std::string> ClapInstance::valueToText (clap_id id, double value) const
{
    char text[CLAP_NAME_SIZE] {};
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    if (params == nullptr || ! params->value_to_text (plugin, id, value, text, sizeof (text)))
        return std::nullopt;

    return std::string (text);
}

std::optional<double> ClapInstance::textToValue (clap_id id, const std::string& text) const
{
    double value = 0;
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    if (params == nullptr || ! params->text_to_value (plugin, id, text.c_str(), &value))
        return std::nullopt;

    return value;
}

void ClapInstance::flush (const std::vector<ParameterEvent>& events)
{
    // Delivers parameter changes without audio; the event list is local and lasts just until flush
    // returns.
    EventList in (events);

    if (const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS))
        params->flush (plugin, &in.list, &discardedEvents);
}

bool ClapInstance::activate (double sampleRate, uint32_t maximumFrames)
{
    // Blocks may have from 1 to maximumFrames frames, so tests can vary their length without
    // activating again.
    active = plugin->activate (plugin, sampleRate, 1, maximumFrames);
    return active;
}

void ClapInstance::deactivate()
{
    // Processing has to stop before deactivation. The flags skip a step that was never started, so
    // a second call does nothing.
    if (processing)
        plugin->stop_processing (plugin);

    if (active)
        plugin->deactivate (plugin);

    processing = active = false;
}

clap_process_status ClapInstance::process (float* const* channels, uint32_t numChannels, uint32_t numFrames,
                                           const std::vector<ParameterEvent>& events)
{
    // Processing starts with the first block after activate(), which must have been called before.
    if (! processing)
        processing = plugin->start_processing (plugin);

    clap_audio_buffer input {}, output {};
    // Input and output share the same channel pointers, so the plug-in works in place and the
    // caller's samples are overwritten.
    input.data32 = const_cast<float**> (channels);
    input.channel_count = numChannels;
    output.data32 = const_cast<float**> (channels);
    output.channel_count = numChannels;

    EventList in (events);
    clap_process process {};
    process.steady_time = steadyTime;
    process.frames_count = numFrames;
    process.audio_inputs = &input;
    process.audio_outputs = &output;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = &in.list;
    process.out_events = &discardedEvents;

    // The counter moves on by the block's length: after a block of 512 frames, the next one's time
    // is 512 higher.
    steadyTime += numFrames;
    return plugin->process (plugin, &process);
}

std::optional<std::vector<uint8_t>> ClapInstance::saveState() const
{
    const auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);

    if (state == nullptr)
        return std::nullopt;

    ByteStream stream;
    clap_ostream out { &stream, [] (const clap_ostream* self, const void* buffer, uint64_t size) -> int64_t
    {
        auto& bytes = static_cast<ByteStream*> (self->ctx)->bytes;
        bytes.insert (bytes.end(), static_cast<const uint8_t*> (buffer), static_cast<const uint8_t*> (buffer) + size);
        // Returning the full size tells the plug-in that the whole piece was taken, so it has
        // nothing left to write again.
        return (int64_t) size;
    } };

    if (! state->save (plugin, &out))
        return std::nullopt;

    return stream.bytes;
}

bool ClapInstance::loadState (const std::vector<uint8_t>& bytes)
{
    const auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);

    if (state == nullptr)
        return false;

    // The stream gets its own copy of the bytes, with reading at the start.
    ByteStream stream { bytes, 0 };
    // Handed out in small pieces, as hosts may, to catch a plug-in that expects it all at once.
    clap_istream in { &stream, [] (const clap_istream* self, void* buffer, uint64_t size) -> int64_t
    {
        auto& source = *static_cast<ByteStream*> (self->ctx);
        // The smallest of the three wins: a state of 2500 bytes, asked for whole each time,
        // arrives as 1000, 1000 and 500, then 0, which marks the end.
        const auto count = std::min<uint64_t> ({ size, 1000, source.bytes.size() - source.position });
        std::memcpy (buffer, source.bytes.data() + source.position, count);
        source.position += count;
        return (int64_t) count;
    } };

    return state->load (plugin, &in);
}

uint32_t ClapInstance::latency() const
{
    const auto* latencyExtension = extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    return latencyExtension != nullptr ? latencyExtension->get (plugin) : 0;
}

// Reading a request also clears it, so each one is reported once.
bool ClapInstance::takeRestartRequest() { return std::exchange (restartRequested, false); }
bool ClapInstance::takeLatencyChange() { return std::exchange (latencyChanged, false); }

// Does one round of main-thread work, which a test calls for whenever the plug-in should get on
// with its own tasks.
void ClapInstance::idle()
{
    // Loops over a copy, because on_timer may register or unregister timers and so change the list
    // during the loop.
    if (const auto* timerExtension = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT))
        for (const auto timer : std::vector<Timer> (timers))
            timerExtension->on_timer (plugin, timer.id);

#ifndef _WIN32
    if (const auto* fdExtension = extension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT))
    {
        for (const auto fd : std::vector<int> (fds))
        {
            pollfd ready { fd, POLLIN, 0 };

            // The timeout of 0 makes poll return at once, so a descriptor with nothing to read
            // doesn't hold up the test.
            if (poll (&ready, 1, 0) > 0)
                fdExtension->on_fd (plugin, fd, CLAP_POSIX_FD_READ);
        }
    }
#endif

#ifdef _WIN32
    // JUCE's message thread is this one: its timers and messages arrive through Windows' queue.
    for (MSG message; PeekMessage (&message, nullptr, 0, 0, PM_REMOVE);)
    {
        TranslateMessage (&message);
        DispatchMessage (&message);
    }
#endif

    // The flag is cleared before the call, so a request made from within on_main_thread is kept
    // for the next idle().
    if (std::exchange (callbackRequested, false))
        plugin->on_main_thread (plugin);
}
