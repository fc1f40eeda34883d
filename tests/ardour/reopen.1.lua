-- A session with every setting changed, saved and closed; reopen.2.lua opens it in a new process.
start_engine ()
local plugin, log = make_session (false)
wait_ms (200)
for _, s in ipairs (kState) do set_param (plugin, s[1], s[2]) end
wait_ms (500)
check_values (plugin)
save_and_close ()
print ("ok")
