ardour {
	["type"]    = "dsp",
	name        = "QMC MIDI Source",
	category    = "Utility",
	license     = "MIT",
	author      = "QuenMarzelController tests",
	description = [[Sends fixed MIDI messages once, in its tenth cycle: a note and a CC on channel 4, or the unit's CCs]]
}

function dsp_params ()
	return { { ["type"] = "input", name = "Unit CCs", min = 0, max = 1, default = 0, toggled = true } }
end

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 }, }
end

local cycle = 0

function dsp_run (ins, outs, n_samples)
	cycle = cycle + 1
	local k = 1
	for _, e in ipairs (midiin) do midiout[k] = e; k = k + 1 end
	if cycle == 10 and CtrlPorts:array ()[1] > 0 then
		-- the unit on channel 1: Drive (CC 14) to 100, Filter Mode (CC 29) to HP
		midiout[k] = { time = 101, data = { 0xB0, 0x0E, 0x64 } }
		midiout[k + 1] = { time = 201, data = { 0xB0, 0x1D, 0x55 } }
	elseif cycle == 10 then
		-- times count from 1: offsets 17, 300 and 1000 in the cycle
		midiout[k] = { time = 18, data = { 0x90, 0x3C, 0x64 } }
		midiout[k + 1] = { time = 301, data = { 0xB3, 0x07, 0x50 } }
		midiout[k + 2] = { time = 1001, data = { 0x80, 0x3C, 0x00 } }
	end
end
