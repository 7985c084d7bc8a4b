-- Two tones through libspectra: 1000 Hz at amplitude 1 and 2500 Hz at amplitude 0.5,
-- sampled at 8000 Hz. Returns the two strongest frequency bins as text.
--
-- Installed:        scriptrun /usr/share/doc/lua-spectra/examples/spectrum.lua
-- From the sources: LUA_PATH='spectra/?.lua' SPECTRA_LIBRARY=build/spectra/libspectra.so \
--                   build/runner/scriptrun examples/spectrum.lua
local s = require("spectra")

local rate, n = 8000, 256
local tones = { { hz = 1000, amplitude = 1.0 }, { hz = 2500, amplitude = 0.5 } }

-- The signal as {re, im} pairs: real samples, imaginary parts 0.
local samples = {}
for t = 0, n - 1 do
  local x = 0
  for _, tone in ipairs(tones) do
    x = x + tone.amplitude * math.cos(2 * math.pi * tone.hz * t / rate)
  end
  samples[t + 1] = { x, 0 }
end

local signal = s.array(samples)
local spectrum = s.new(n)
s.fft(signal, spectrum, n)

-- A real signal's spectrum mirrors itself, so bins 0 to n/2 hold all of it; a tone of
-- amplitude A inside that range shows as a magnitude of A * n / 2.
local bins = {}
for k, c in ipairs(s.totable(spectrum, n / 2 + 1)) do
  bins[k] = { bin = k - 1, amplitude = 2 * math.sqrt(c[1] * c[1] + c[2] * c[2]) / n }
end
table.sort(bins, function(a, b) return a.amplitude > b.amplitude end)

local lines = {}
for i = 1, 2 do
  local b = bins[i]
  lines[i] = string.format("bin %d: %g Hz, amplitude %.2f", b.bin, b.bin * rate / n, b.amplitude)
end
return table.concat(lines, "\n")
