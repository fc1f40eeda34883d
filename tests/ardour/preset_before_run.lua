-- A user preset saved right after the values change, before the plug-in has run with them, and
-- loaded again, brings those values back and sends them. (Ardour hands an LV2 plug-in's control
-- ports their values only when it runs the plug-in.)
start_engine ()
local plugin, log = make_session (false)
local plug = plugin:to_insert ():plugin (0)
wait_ms (200)
set_param (plugin, 4, 1.0) -- Filter Mode HP
set_param (plugin, 6, 1.0) -- Drive 127
check (plug:save_preset ("At once").valid, "the preset was not saved")
set_param (plugin, 4, 0.0)
set_param (plugin, 6, 0.0)
wait_ms (300)
local before = #logged (log)
check (plug:load_preset (plug:preset_by_label ("At once")), "the preset did not load")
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
