ardour {
	["type"]    = "dsp",
	name        = "Vantor Test Program",
	category    = "Utility",
	license     = "MIT",
	author      = "Quillmere Audio",
	description = [[A known program for Vantor's session test: two tones whose level steps every 100 ms, a function of the transport position alone, so every export plays the same samples; silence while the transport stands.]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local rate = 48000
function dsp_init (r) rate = r end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for c = 1, #outs do
		local o = outs[c]:array ()
		local f = 110 * c
		for i = 1, n_samples do
			if rolling then
				local t = start + i - 1
				local step = math.floor (t / (rate / 10)) % 8
				local level = 0.06 * (1 + step * step) / 8
				o[i] = level * math.sin (2 * math.pi * f * t / rate) + 0.3 * level * math.sin (2 * math.pi * 3.1 * f * t / rate)
			else
				o[i] = 0
			end
		end
	end
end
