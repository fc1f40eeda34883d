ardour {
	["type"]    = "dsp",
	name        = "QMC MIDI Source",
	category    = "Utility",
	license     = "MIT",
	author      = "QuenMarzelController tests",
	description = [[Sends three fixed MIDI messages once, in its tenth cycle]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 }, }
end

local cycle = 0

function dsp_run (ins, outs, n_samples)
	cycle = cycle + 1
	local k = 1
	for _, e in ipairs (midiin) do midiout[k] = e; k = k + 1 end
	if cycle == 10 then
		-- times count from 1: offsets 17, 300 and 1000 in the cycle
		midiout[k] = { time = 18, data = { 0x90, 0x3C, 0x64 } }
		midiout[k + 1] = { time = 301, data = { 0xB3, 0x07, 0x50 } }
		midiout[k + 2] = { time = 1001, data = { 0x80, 0x3C, 0x00 } }
	end
end
