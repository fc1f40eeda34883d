-- MIDI coming into the plug-in leaves it unchanged, at the same place in the cycle.
start_engine ()
local plugin, log = make_session (true)
wait_ms (700) -- the source sends in its tenth cycle, about 0.2 s in
local events = logged (log)
local expected = { { "90 3C 64", 17 }, { "B3 07 50", 300 }, { "80 3C 00", 1000 } }
-- A VST3 plug-in gets no CC events: Ardour turns those it can into parameter changes.
if kFormat == "vst3" then table.remove (expected, 2) end
check (#events == #expected, "the log holds %s", texts (events))
for n, e in ipairs (expected) do
	check (events[n].text == e[1] and events[n].offset == e[2], "event %d is %s at %d, not %s at %d", n, events[n].text,
		events[n].offset, e[1], e[2])
	check (events[n].cycle == events[1].cycle, "the events were spread over cycles")
end
save_and_close ()
print ("ok")
