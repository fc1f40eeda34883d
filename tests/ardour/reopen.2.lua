-- The reopened session restores every value (33 in VST2), and the unit receives the whole state once: the
-- 24 CC messages inside process calls, in table order, 1 ms apart.
start_engine ()
local plugin, log = reopen_session ()
wait_ms (700)
check_values (plugin)
local sent = control_changes (logged (log))
check (texts (sent) == table.concat (state_messages (), ", "), "the unit received %s", texts (sent))
check_paced (sent)
close_session ()
print ("ok")
