-- A user preset saved from Ardour and loaded again brings the settings back and sends them.
start_engine ()
local plugin, log = make_session (false)
local plug = plugin:to_insert ():plugin (0)
wait_ms (200)
set_param (plugin, 4, 1.0) -- Filter Mode HP
set_param (plugin, 6, 1.0) -- Drive 127
-- A VST3 host hands its changes to the plug-in in the next process call, and Ardour saves the
-- preset from the plug-in's state: the changes go in first, as they would for a user.
wait_ms (300)
check (plug:save_preset ("Mine").valid, "the preset was not saved")
set_param (plugin, 4, 0.0)
set_param (plugin, 6, 0.0)
wait_ms (300)
local before = #logged (log)
check (plug:load_preset (plug:preset_by_label ("Mine")), "the preset did not load")
wait_ms (500)
check (math.abs (get_param (plugin, 4) - 1.0) < 1e-4 and math.abs (get_param (plugin, 6) - 1.0) < 1e-4,
	"the preset brought back %g and %g", get_param (plugin, 4), get_param (plugin, 6))
local sent = control_changes (logged (log), before + 1)
for _, text in ipairs ({ "B0 1D 55", "B0 0E 7F" }) do
	check (count_of (sent, text) == 1, "%s missing from %s", text, texts (sent))
end
check_paced (sent)
save_and_close ()
print ("ok")
