-- Names and properties as Ardour shows them, and the CC messages Ardour's changes send.
start_engine ()
local plugin, log = make_session (false)
local plug = plugin:to_insert ():plugin (0)
check (plug:name () == kPluginName, "Ardour shows the name \"%s\"", plug:name ())
if kFormat == "vst2" then check (plug:parameter_count () == 33, "%d parameters", plug:parameter_count ()) end

-- Each setting's kind: "toggle", "channel", "number" (0..127) or its list of value names.
local kOffOn = { "OFF", "ON" }
local kBits = { "OFF", "ON", "INV" }
local kKinds = {
	["MIDI Channel"] = "channel", Bypass = "toggle", ["Filter Mode"] = { "LP", "BP", "HP" },
	Drive = "number", Naked = "number", Dressed = "number", Q = "number", Clock = "number",
	["Bit 1"] = kBits, ["Bit 2"] = kBits, ["Bit 3"] = kBits, ["Bit 4"] = kBits,
	["Bit 5"] = kBits, ["Bit 6"] = kBits, ["Bit 7"] = kBits, ["Bit 8"] = kBits,
	FX = { "Wave Shaping", "Delay", "Pitch Shift", "Step Filter" },
	["Wave Type"] = { "HI RECT", "ALT. RECT", "BAT FUXX", "MARZEL", "SWAP", "SAW OSC.", "LO SAW OSC.", "LO SQR OSC." },
	["Delay Division"] = { "1/4", ".1/4", "1/8", ".1/8", "1/16", ".1/16" },
	["Delay Feedback"] = { "0%", "10%", "20%", "30%", "35%", "45%", "50%", "100%" },
	["Delay Free Clock"] = "toggle",
	["Pitch Shift"] = { "-2 OCT", "-1 OCT", "-5TH", "DETUNE", "+MIN 3RD", "+MAJ 3RD", "+5TH", "+1 OCT" },
	["Step Filter Mode"] = { "Forward", "Alternate", "Random" },
	["Step Filter Speed"] = { "x1", "x2", "x4", "x8", "x24" },
	["Step Filter Number"] = { "2", "3", "4", "6", "8" },
}

-- What a kind looks like in Ardour: toggle, positions, and the range: VST2 values range 0..1,
-- VST3 and LV2 ones are shown in their own units.
local function expected_look (kind)
	local toggle, positions, lower, upper = false, 0, 0, 1
	if kind == "toggle" then toggle = true
	elseif kind == "channel" then positions, lower, upper = 16, 1, 16
	elseif kind == "number" then positions, upper = 128, 127
	else positions, upper = #kind, #kind - 1 end
	if kFormat == "vst2" then lower, upper = 0, 1 end
	return toggle, positions, lower, upper
end

-- Ardour's positions: its range steps where the format gives them, else a whole-number range's.
local function positions_of (d)
	if d.toggled then return 0 end
	if d.rangesteps > 0 then return d.rangesteps end
	if d.integer_step or d.enumeration then return math.floor (d.upper - d.lower + 0.5) + 1 end
	return 0
end

local function value_names (d)
	local by_value = {}
	for name, value in pairs (ARDOUR.LuaAPI.desc_scale_points (d)) do by_value[#by_value + 1] = { value, name } end
	table.sort (by_value, function (a, b) return a[1] < b[1] end)
	local names = {}
	for _, p in ipairs (by_value) do names[#names + 1] = p[2] end
	return table.concat (names, ", ")
end

for i = 0, 32 do
	local name = kNames[i]
	local p = host_param (plugin, i)
	if name == "" then
		-- a spacer: VST2 shows it as a plain unnamed 0..1 control, the others leave it out
		check ((kFormat == "vst2") == (p ~= nil), "the spacer %d is %s", i, p and "shown" or "missing")
		if p then
			check (plug:parameter_label (p.id) == "" and not p.d.toggled and positions_of (p.d) == 0,
				"the spacer %d shows as \"%s\"", i, plug:parameter_label (p.id))
		end
	else
		check (p, "Ardour shows no parameter \"%s\"", name)
		check (plug:parameter_label (p.id) == name, "parameter %d is named \"%s\"", i, plug:parameter_label (p.id))
		local toggle, positions, lower, upper = expected_look (kKinds[name])
		local d = p.d
		check (d.toggled == toggle, "parameter %d (%s): toggle %s", i, name, tostring (d.toggled))
		check (positions_of (d) == positions, "parameter %d (%s): %d positions, not %d", i, name, positions_of (d),
			positions)
		check (d.lower == lower and d.upper == upper, "parameter %d (%s) ranges %g..%g, not %g..%g", i, name, d.lower,
			d.upper, lower, upper)
		-- Only LV2 names a list's values where Ardour's Lua can read them (its scale points);
		-- Ardour 7.3 gives VST2 and VST3 parameters none.
		if kFormat == "lv2" and type (kKinds[name]) == "table" then
			check (value_names (d) == table.concat (kKinds[name], ", "), "parameter %d (%s) names its values %s", i, name,
				value_names (d))
		end
	end
end

-- What else Ardour shows of the plug-in, for the log.
local shown = {}
for n = 0, plug:parameter_count () - 1 do
	local id, refs = plug:nth_parameter (n, false) -- refs[2]: ok
	if not refs[2] then break end
	if plug:parameter_is_input (id) then shown[#shown + 1] = "\"" .. plug:parameter_label (id) .. "\"" end
end
print (string.format ("Ardour shows %d input parameters: %s", #shown, table.concat (shown, " ")))

wait_ms (300)
local before = #logged (log)
set_param (plugin, 4, 0.5) -- Filter Mode BP: CC 29, 43
set_param (plugin, 2, 1.0) -- the Bypass toggle on: CC 28, 65
set_param (plugin, 6, 1.0) -- Drive 127: CC 14, 127
wait_ms (500)
local sent = control_changes (logged (log), before + 1)
check (#sent == 3, "sent %s", texts (sent))
for _, text in ipairs ({ "B0 1D 2B", "B0 1C 41", "B0 0E 7F" }) do
	check (count_of (sent, text) == 1, "%s missing from %s", text, texts (sent))
end
check_paced (sent)
save_and_close ()
print ("ok")
