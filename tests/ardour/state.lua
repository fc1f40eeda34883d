-- One setting for every device parameter, away from its default, and what the unit receives for
-- it: index, normalised value, CC message (MIDI channel 5, so status B4). In table order.
kState = {
	{ 0, 4 / 15 },
	{ 2, 1.0, "B4 1C 41" }, { 4, 0.5, "B4 1D 2B" },
	{ 6, 100 / 127, "B4 0E 64" }, { 7, 1 / 127, "B4 0F 01" }, { 8, 64 / 127, "B4 10 40" }, { 9, 1.0, "B4 11 7F" },
	{ 10, 30 / 127, "B4 12 1E" },
	{ 12, 0.5, "B4 14 55" }, { 13, 1.0, "B4 15 2B" }, { 14, 0.5, "B4 16 55" }, { 15, 1.0, "B4 17 2B" },
	{ 16, 0.5, "B4 18 55" }, { 17, 1.0, "B4 19 2B" }, { 18, 0.5, "B4 1A 55" }, { 19, 1.0, "B4 1B 2B" },
	{ 21, 1 / 3, "B4 1E 34" }, { 22, 3 / 7, "B4 1F 31" },
	{ 24, 2 / 5, "B4 20 2C" }, { 25, 1.0, "B4 21 71" }, { 26, 1.0, "B4 22 41" },
	{ 28, 5 / 7, "B4 23 51" },
	{ 30, 1.0, "B4 24 56" }, { 31, 0.5, "B4 25 34" }, { 32, 0.25, "B4 26 1B" },
}

function check_values (plugin)
	local wanted = {}
	for _, s in ipairs (kState) do wanted[s[1]] = s[2] end
	for i = 0, 32 do
		-- every setting, and the spacers where the format shows them
		if kNames[i] ~= "" or host_param (plugin, i) then
			local value = get_param (plugin, i)
			check (math.abs (value - (wanted[i] or 0)) < 1e-4, "parameter %d is %g, not %g", i, value, wanted[i] or 0)
		end
	end
end

function state_messages ()
	local t = {}
	for _, s in ipairs (kState) do if s[3] then t[#t + 1] = s[3] end end
	return t
end

-- Saves a user preset of Filter Mode HP and Drive 127 (after wait_before_save ms), moves both
-- away, loads the preset again and checks the values come back and each goes to the unit once.
function check_preset_round_trip (label, wait_before_save)
	start_engine ()
	local plugin, log = make_session (false)
	local plug = plugin:to_insert ():plugin (0)
	wait_ms (200)
	set_param (plugin, 4, 1.0) -- Filter Mode HP
	set_param (plugin, 6, 1.0) -- Drive 127
	if wait_before_save > 0 then wait_ms (wait_before_save) end
	check (plug:save_preset (label).valid, "the preset was not saved")
	set_param (plugin, 4, 0.0)
	set_param (plugin, 6, 0.0)
	wait_ms (300)
	local before = #logged (log)
	check (plug:load_preset (plug:preset_by_label (label)), "the preset did not load")
	wait_ms (500)
	check (math.abs (get_param (plugin, 4) - 1.0) < 1e-4 and math.abs (get_param (plugin, 6) - 1.0) < 1e-4,
		"the preset brought back %g and %g", get_param (plugin, 4), get_param (plugin, 6))
	local sent = control_changes (logged (log), before + 1)
	for _, text in ipairs ({ "B0 1D 55", "B0 0E 7F" }) do
		check (count_of (sent, text) == 1, "%s missing from %s", text, texts (sent))
	end
	check_paced (sent)
	save_and_close ()
end
