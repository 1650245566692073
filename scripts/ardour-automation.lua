-- Builds an Ardour session for scripts/ardour-automation.sh: one mono track playing a WAV through
-- the plug-in's LV2, with one automation lane set to Play. Ardour's Lua has no file import, so the
-- track's region is a silent bounce of the right length whose file the WAV then replaces.
-- Environment: SESSION_DIR, SESSION_NAME, SOURCE_WAV, LENGTH (seconds), LANE (output, color or oversample),
-- POINTS ("seconds:value,seconds:value,..."; empty leaves the lane at its default) and STEPPED
-- (1: each point holds its value until the next, as a switch is automated).
local plugin_uri = "https://halvek.audio/plugins/corvane-mastering-tape-saturator"
local rate = 48000

local function env(name)
    local value = os.getenv(name)
    assert(value, name .. " is not set")
    return value
end

local function timepos(sample)
    return Temporal.timepos_t(math.floor(sample + 0.5))
end

local function find_lane(automatable, name)
    for param in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(param, false)
        if control:name() == "property-" .. plugin_uri .. ":" .. name then
            return control
        end
    end
    error("the plug-in has no automatable " .. name)
end

local function write_points(control, points, stepped)
    local list = control:alist()
    if stepped then
        list:set_interpolation(Evoral.InterpolationStyle.Discrete)
    end
    for at, value in points:gmatch("([%d.]+):([-%d.]+)") do
        list:add(timepos(tonumber(at) * rate), tonumber(value), false, false)
    end
    control:set_automation_state(ARDOUR.AutoState.Play)
end

local length = math.floor(tonumber(env("LENGTH")) * rate)
assert(create_session(env("SESSION_DIR"), env("SESSION_NAME"), rate), "cannot create the session")
print("block size", Session:get_block_size())

local track = Session:new_audio_track(1, 2, nil, 1, "sine", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true):front()
local bounced = track:bounce_range(0, length, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(),
    false, "source", false)
assert(not bounced:isnil(), "the bounce made no region")
track:playlist():add_region(bounced, Temporal.timepos_t(0), 1, false)
-- Lua makes only plain ranges; the session file below turns this one into the session's range.
Session:locations():add_range(Temporal.timepos_t(0), timepos(length))

local plugin = ARDOUR.LuaAPI.new_plugin(Session, plugin_uri, ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "Ardour finds no LV2 " .. plugin_uri)
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot add the plug-in")
write_points(find_lane(plugin:to_automatable(), env("LANE")), os.getenv("POINTS") or "",
    os.getenv("STEPPED") == "1")

local source_file = bounced:source(0):to_filesource():path()
Session:save_state("", false, false, false, false, false)
close_session()

-- The session is closed, so its files may change: the range becomes the session's (what an export
-- renders) and the silent source the signal to play.
local session_file = env("SESSION_DIR") .. "/" .. env("SESSION_NAME") .. ".ardour"
local file = assert(io.open(session_file))
local state = file:read("a")
file:close()
local ranges
state, ranges = state:gsub('flags="IsRangeMarker"', 'flags="IsSessionRange"')
assert(ranges == 1, "the session file has no single range")
file = assert(io.open(session_file, "w"))
file:write(state)
file:close()
local signal = assert(io.open(env("SOURCE_WAV"), "rb"))
file = assert(io.open(source_file, "wb"))
file:write(signal:read("a"))
signal:close()
file:close()
print("source", source_file)
