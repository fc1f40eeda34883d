-- Ardour lists the plug-in once in the format under test, as an effect with two audio and one
-- MIDI input and output, and loads it.
start_engine ()
create_session (work .. "/session", "session", 48000)
check (Session ~= nil, "no session")
local found = {}
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.type == kPluginType then
		print (string.format ("listed: \"%s\" by \"%s\", %s, %d audio and %d MIDI in, %d audio and %d MIDI out, %s",
			p.name, p.creator, p.unique_id, p.n_inputs:n_audio (), p.n_inputs:n_midi (), p.n_outputs:n_audio (),
			p.n_outputs:n_midi (), p:is_instrument () and "an instrument" or "an effect"))
		found[#found + 1] = p
	end
end
check (#found == 1, "Ardour lists %d plug-ins of the format", #found)
local p = found[1]
check (p.name == kPluginName and p.creator == "Plumvane", "Ardour lists \"%s\" by \"%s\"", p.name, p.creator)
check (p.n_inputs:n_audio () == 2 and p.n_outputs:n_audio () == 2, "audio %d in, %d out", p.n_inputs:n_audio (),
	p.n_outputs:n_audio ())
check (p.n_inputs:n_midi () == 1 and p.n_outputs:n_midi () == 1, "MIDI %d in, %d out", p.n_inputs:n_midi (),
	p.n_outputs:n_midi ())
check (not p:is_instrument (), "listed as an instrument")
check (not ARDOUR.LuaAPI.new_plugin (Session, kPluginName, kPluginType, ""):isnil (), "the plug-in does not load")
close_session ()
print ("ok")
