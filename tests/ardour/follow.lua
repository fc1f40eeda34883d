-- With "Follow the Unit" on (MidiOutput.ini in the user's folder), CCs from the unit move the
-- parameters Ardour shows, and nothing is sent back to the unit.
start_engine ()
local plugin, log, source = make_session (true)
check (ARDOUR.LuaAPI.set_processor_param (source, 0, 1), "the source does not send the unit's CCs")
wait_ms (800) -- the source sends in its tenth cycle, about 0.2 s in
check (math.abs (shown_param (plugin, 6) - 100 / 127) < 1e-4, "Drive shows %g, not 100/127", shown_param (plugin, 6))
check (math.abs (shown_param (plugin, 4) - 1.0) < 1e-4, "Filter Mode shows %g, not HP", shown_param (plugin, 4))
-- The incoming messages may pass through as they came (VST2, LV2); Ardour turns them into
-- parameter changes for VST3. Nothing else leaves: no echo of the followed values.
local sent = control_changes (logged (log))
print (string.format ("after the plug-in: %s", texts (sent)))
for _, e in ipairs (sent) do
	check (e.text == "B0 0E 64" or e.text == "B0 1D 55", "the plug-in sent %s", texts (sent))
end
check (count_of (sent, "B0 0E 64") <= 1 and count_of (sent, "B0 1D 55") <= 1, "the plug-in sent %s", texts (sent))
save_and_close ()
print ("ok")
