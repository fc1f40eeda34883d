-- Names and properties as Ardour shows them, and the CC messages Ardour's changes send.
start_engine ()
local plugin, log = make_session (false)
local plug = plugin:to_insert ():plugin (0)
check (plug:name () == kPluginName, "Ardour shows the name \"%s\"", plug:name ())
check (plug:parameter_count () == 33, "%d parameters", plug:parameter_count ())
-- index, name, toggle, positions (0: a plain 0..1 control)
local expected = {
	{ 0, "MIDI Channel", false, 16 }, { 1, "", false, 0 }, { 2, "Bypass", true, 0 }, { 4, "Filter Mode", false, 3 },
	{ 6, "Drive", false, 128 }, { 12, "Bit 1", false, 3 }, { 21, "FX", false, 4 }, { 22, "Wave Type", false, 8 },
	{ 24, "Delay Division", false, 6 }, { 26, "Delay Free Clock", true, 0 }, { 31, "Step Filter Speed", false, 5 },
	{ 32, "Step Filter Number", false, 5 },
}
for _, e in ipairs (expected) do
	local _, descriptor = plug:get_parameter_descriptor (e[1], ARDOUR.ParameterDescriptor ())
	local d = descriptor[2]
	check (plug:parameter_label (e[1]) == e[2], "parameter %d is named \"%s\"", e[1], plug:parameter_label (e[1]))
	check (d.toggled == e[3], "parameter %d (%s): toggle %s", e[1], e[2], tostring (d.toggled))
	check (d.rangesteps == e[4], "parameter %d (%s): %d positions, not %d", e[1], e[2], d.rangesteps, e[4])
end
for i = 0, 32 do
	local _, descriptor = plug:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
	check (descriptor[2].lower == 0 and descriptor[2].upper == 1, "parameter %d ranges %g..%g", i,
		descriptor[2].lower, descriptor[2].upper)
end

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
