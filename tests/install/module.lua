-- Checks the installed LuaJIT module: run by the installed scriptrun, it returns "ok"
-- or the list of what went wrong.
local ffi = require("ffi")
local s = require("spectra")
local bad = {}
local function check(ok, what)
  if not ok then bad[#bad + 1] = what end
end

-- The fields named in the export list (EXPORTS, from spectra.def) are the library's own
-- functions, not Lua wrappers, and no other field is one.
local function is_c_function(v)
  return type(v) == "cdata" and tostring(ffi.typeof(v)):find("%(%)") ~= nil
end
local exports = {}
for name in (os.getenv("EXPORTS") or ""):gmatch("%S+") do
  exports[name] = true
  check(is_c_function(s[name]), name .. " is not a C function")
end
check(next(exports) ~= nil, "no export list in EXPORTS")
for name, v in pairs(s) do
  check(exports[name] or not is_c_function(v), name .. " is a C function but no export")
end

-- Integers cross the FFI as signed 32-bit values, wrap-around included.
check(s.fft_bitr(1, 3) == 4, "fft_bitr(1, 3)")
check(s.fft_bitr(1, 32) == -2147483648, "fft_bitr(1, 32)")
check(s.test01(2147483647) == 0, "test01(2147483647)")
check(s.test02(32) == -2147483648, "test02(32)")
check(s.test03(5) == 24, "test03(5)")

-- Helpers: a Lua table of {re, im} pairs to an array and back, and the transforms on it.
local a, n = s.array({ { 3, 1 }, { 5, -2 } })
check(n == 2 and ffi.sizeof(a) == 32, "array size")
local out = s.new(2)
s.fft(a, out, n)
local t = s.totable(out, n)
check(#t == 2 and t[1][1] == 8 and t[1][2] == -1 and t[2][1] == -2 and t[2][2] == 3,
      "fft of (3, 1), (5, -2)")
local back = s.new(2)
s.ifft(out, back, 2)
t = s.totable(back, 2)
check(t[1][1] == 3 and t[1][2] == 1 and t[2][1] == 5 and t[2][2] == -2, "ifft")
local ramp = s.array({ { 1, 0 }, { 2, 0 }, { 3, 0 } })
local spectrum, again = s.new(3), s.new(3)
s.dft(ramp, spectrum, 3)
check(s.totable(spectrum, 1)[1][1] == 6, "dft of 1, 2, 3")
s.idft(spectrum, again, 3)
t = s.totable(again, 3)
check(math.abs(t[2][1] - 2) < 1e-12 and math.abs(t[3][2]) < 1e-12, "idft after dft")
s.fft_swap(ramp + 0, ramp + 2)
check(ramp[0].re == 3 and ramp[2].re == 1, "fft_swap")
check(#s.totable(s.new(0), 0) == 0, "empty array")

-- Loading twice, as a second name for the module would, declares nothing twice.
package.loaded.spectra = nil
local ok, err = pcall(require, "spectra")
check(ok, "second load: " .. tostring(err))

return #bad == 0 and "ok" or table.concat(bad, "; ")
