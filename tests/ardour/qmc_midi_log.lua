ardour {
	["type"]    = "dsp",
	name        = "QMC MIDI Log",
	category    = "Utility",
	license     = "MIT",
	author      = "QuenMarzelController tests",
	description = [[Passes MIDI on unchanged and keeps every event with its cycle and sample time]]
}

-- Shared memory, read by the session script: [1] cycles run, [2] samples run, [3] events kept,
-- then per event: cycle, sample time since start, offset in its cycle, size, first three bytes.
local capacity = 4096
local fields = 7

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 }, }
end

function dsp_init (rate)
	self:shmem ():allocate (3 + capacity * fields)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)
	local log = self:shmem ():to_int (0):array ()
	local cycle = log[1] + 1
	log[1] = cycle
	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib ~= ARDOUR.ChanMapping.Invalid then
		for _, e in pairs (bufs:get_midi (ib):table ()) do
			local n = log[3]
			if n < capacity then
				local base = 3 + n * fields
				local bytes = e:buffer ():array ()
				log[base + 1] = cycle
				log[base + 2] = log[2] + e:time ()
				log[base + 3] = e:time ()
				log[base + 4] = e:size ()
				for j = 1, 3 do log[base + 4 + j] = j <= e:size () and bytes[j] or -1 end
				log[3] = n + 1
			end
		end
	end
	log[2] = log[2] + n_samples
end
