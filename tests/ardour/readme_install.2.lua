-- With ~/.lxvst added to the Linux VST path, a session finds the plug-in the README's commands
-- put there, by name, and a change made in Ardour reaches the unit.
local path = ARDOUR.config ():get_plugin_path_lxvst ()
check (string.find (path, os.getenv ("HOME") .. "/.lxvst", 1, true), "the preference did not hold: %s", path)
start_engine ()
local plugin, log = make_session (false)
wait_ms (300)
local before = #logged (log)
set_param (plugin, 6, 1.0) -- Drive 127: CC 14, 127
wait_ms (500)
local sent = control_changes (logged (log), before + 1)
check (count_of (sent, "B0 0E 7F") == 1, "Drive at 127 did not reach the unit: %s", texts (sent))
close_session ()
print ("ok")
