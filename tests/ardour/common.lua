-- Put in front of every Ardour test script: a headless engine on the dummy backend, a session
-- with one MIDI bus "Unit" that runs the plug-in in the format under test, with the MIDI log
-- after it (and, when asked, the MIDI source before it), and checks that end the run with a
-- message.
work = os.getenv ("QMC_ARDOUR_WORK")
kFormat = os.getenv ("QMC_ARDOUR_FORMAT") -- "vst2", "vst3" or "lv2"
kSamplesPerMs = 48 -- at 48 kHz
kPluginName = "QUEN Marzel Controller"
kPluginType = ({ vst2 = ARDOUR.PluginType.LXVST, vst3 = ARDOUR.PluginType.VST3, lv2 = ARDOUR.PluginType.LV2 })[kFormat]

-- The unit's parameters by their VST2 index, which names the same setting in every format;
-- "" is a spacer, which only VST2 shows.
kNames = { [0] = "MIDI Channel", "", "Bypass", "", "Filter Mode", "", "Drive", "Naked", "Dressed", "Q", "Clock", "",
	"Bit 1", "Bit 2", "Bit 3", "Bit 4", "Bit 5", "Bit 6", "Bit 7", "Bit 8", "", "FX", "Wave Type", "",
	"Delay Division", "Delay Feedback", "Delay Free Clock", "", "Pitch Shift", "", "Step Filter Mode",
	"Step Filter Speed", "Step Filter Number" }

function fail (...)
	print ("FAIL: " .. string.format (...))
	os.exit (1)
end

function check (condition, ...)
	if not condition then fail (...) end
end

function start_engine ()
	check (AudioEngine:set_backend ("None (Dummy)", "", "") ~= nil, "no dummy backend")
	AudioEngine:set_sample_rate (48000)
	AudioEngine:set_buffer_size (1024)
	check (AudioEngine:start (false) == 0, "the engine did not start")
end

function wait_ms (ms)
	ARDOUR.LuaAPI.usleep (ms * 1000)
end

-- A new session; returns the plug-in's processor and the log's (and the source's).
function make_session (with_source)
	create_session (work .. "/session", "session", 48000)
	check (Session ~= nil, "no session")
	local bus = Session:new_midi_route (nil, 1, "Unit", false, ARDOUR.PluginInfo (), nil,
		ARDOUR.PresentationInfo.Flag.MidiBus, ARDOUR.PresentationInfo.max_order):front ()
	local at = 0
	local source = nil
	if with_source then
		source = ARDOUR.LuaAPI.new_luaproc (Session, "QMC MIDI Source")
		check (not source:isnil (), "no MIDI source script")
		bus:add_processor_by_index (source, at, nil, true)
		at = at + 1
	end
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, kPluginName, kPluginType, "")
	check (not plugin:isnil (), "Ardour does not find the plug-in \"%s\"", kPluginName)
	bus:add_processor_by_index (plugin, at, nil, true)
	local log = ARDOUR.LuaAPI.new_luaproc (Session, "QMC MIDI Log")
	check (not log:isnil (), "no MIDI log script")
	bus:add_processor_by_index (log, at + 1, nil, true)
	return plugin, log, source
end

-- The session saved by make_session, opened again; returns the plug-in's processor and the log's.
function reopen_session ()
	load_session (work .. "/session", "session")
	check (Session ~= nil, "the session did not open")
	local bus = Session:route_by_name ("Unit")
	check (not bus:isnil (), "the session has no bus \"Unit\"")
	local found = {}
	for i = 0, 7 do
		local processor = bus:nth_plugin (i)
		if not processor:isnil () then found[processor:name ()] = processor end
	end
	check (found[kPluginName] and found["QMC MIDI Log"], "the bus lacks the plug-in or the log")
	return found[kPluginName], found["QMC MIDI Log"]
end

-- Every event the log kept: { cycle, time, offset, text = "B0 0E 7F" }.
function logged (log)
	local a = log:to_insert ():plugin (0):to_luaproc ():shmem ():to_int (0):array ()
	local events = {}
	for n = 0, a[3] - 1 do
		local b = 3 + n * 7
		local text = string.format ("%02X %02X %02X", a[b + 5], a[b + 6], a[b + 7])
		events[#events + 1] = { cycle = a[b + 1], time = a[b + 2], offset = a[b + 3], text = text }
	end
	return events
end

-- The control change messages among events, from the index-th on.
function control_changes (events, from)
	local found = {}
	for n = from or 1, #events do
		if events[n].text:sub (1, 1) == "B" then found[#found + 1] = events[n] end
	end
	return found
end

function texts (events)
	local t = {}
	for _, e in ipairs (events) do t[#t + 1] = e.text end
	return table.concat (t, ", ")
end

-- Consecutive messages of one burst go out 1 ms apart.
function check_paced (events)
	for n = 2, #events do
		check (events[n].time - events[n - 1].time == kSamplesPerMs,
			"%s came %d samples after %s, not 1 ms", events[n].text, events[n].time - events[n - 1].time, events[n - 1].text)
	end
end

function count_of (events, text)
	local n = 0
	for _, e in ipairs (events) do if e.text == text then n = n + 1 end end
	return n
end

-- The host's side of the parameter with this VST2 index: { n = Ardour's parameter number,
-- id = its control id, d = its descriptor }. VST2 shows every index as it is; the other formats
-- are matched by name, and their spacers are missing (nil).
function host_param (plugin, index)
	local plug = plugin:to_insert ():plugin (0)
	if not host_params then
		host_params = {}
		local by_name = {}
		for n = 0, plug:parameter_count () - 1 do
			local id, refs = plug:nth_parameter (n, false) -- refs[2]: ok
			if not refs[2] then break end
			local kind = plug:parameter_is_input (id) and "" or " output"
			by_name[plug:parameter_label (id) .. kind] = { n = n, id = id }
		end
		for i = 0, #kNames do
			local p = kFormat == "vst2" and { n = i, id = i } or by_name[kNames[i]]
			if p and (kFormat == "vst2" or kNames[i] ~= "") then
				local _, descriptor = plug:get_parameter_descriptor (p.id, ARDOUR.ParameterDescriptor ())
				p.d = descriptor[2]
				host_params[i] = p
				p.output = by_name[kNames[i] .. " (current) output"]
			end
		end
	end
	return host_params[index]
end

function known_param (plugin, index)
	local p = host_param (plugin, index)
	check (p, "Ardour shows no parameter \"%s\" (%d)", kNames[index], index)
	return p
end

-- Values are normalised 0..1 here, as VST2 has them. Ardour shows VST3 and LV2 settings in
-- their own units (1..16, 0..127, a list's positions): whole numbers over each one's range.
function set_param (plugin, index, normalised)
	local p = known_param (plugin, index)
	local value = p.d.lower + normalised * (p.d.upper - p.d.lower)
	if kFormat ~= "vst2" and (p.d.integer_step or p.d.enumeration or p.d.toggled) then value = math.floor (value + 0.5) end
	check (ARDOUR.LuaAPI.set_processor_param (plugin, p.n, value), "cannot set parameter %d to %g", index, value)
end

function get_param (plugin, index)
	local p = known_param (plugin, index)
	local value, ok = ARDOUR.LuaAPI.get_processor_param (plugin, p.n)
	check (ok, "cannot read parameter %d", index)
	return (value - p.d.lower) / (p.d.upper - p.d.lower)
end

-- The value Ardour shows of a setting the plug-in changed itself, normalised: the parameter,
-- or in LV2, whose plug-in cannot move an input control, its output control "NAME (current)".
function shown_param (plugin, index)
	if kFormat ~= "lv2" then return get_param (plugin, index) end
	local p = known_param (plugin, index)
	check (p.output, "Ardour shows no output \"%s (current)\"", kNames[index])
	local value, ok = ARDOUR.LuaAPI.get_processor_param (plugin, p.output.n)
	check (ok, "cannot read \"%s (current)\"", kNames[index])
	return (value - p.d.lower) / (p.d.upper - p.d.lower)
end

function save_and_close ()
	Session:save_state ("", false, false, false, false, false)
	close_session ()
end
