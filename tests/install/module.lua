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

-- The batch calls on strided lines, each line held bit for bit to the single call on a
-- copy of it; the input stays as it was, and out's samples between the lines are not touched.
local function bits(a, k) return ffi.string(a + k, 16) end
local function filled(size, seed)
  local a = s.new(size)
  for k = 0, size - 1 do
    a[k].re = math.sin(seed * (k + 1)) * 4
    a[k].im = math.cos(seed * 3 * (k + 1)) * 4
  end
  return a
end
local gap = ffi.new("fft_complex[1]", { { -1 / 0, 12345.5 } })
local single = { fft_many = s.fft, ifft_many = s.ifft, dft_many = s.dft, idft_many = s.idft }
-- name, n, count, stride, dist, in place: lines end to end, interleaved, with gaps between
-- lines and between samples, a length that is no power of two for the direct calls.
local batches = {
  { "fft_many", 8, 3, 1, 8, false },
  { "fft_many", 4, 5, 5, 1, false },
  { "ifft_many", 16, 2, 3, 50, false },
  { "fft_many", 8, 4, 4, 1, true },
  { "ifft_many", 4, 3, 1, 6, true },
  { "dft_many", 6, 3, 2, 13, false },
  { "idft_many", 5, 4, 4, 1, false },
}
for row, b in ipairs(batches) do
  local name, n, count, stride, dist, in_place = unpack(b)
  local what = string.format("%s(n %d, count %d, stride %d, dist %d%s)", name, n, count,
                             stride, dist, in_place and ", in place" or "")
  local size = (count - 1) * dist + (n - 1) * stride + 2
  local input = filled(size, row)
  local a = filled(size, row)
  local out = a
  if not in_place then
    out = s.new(size)
    for k = 0, size - 1 do out[k] = gap[0] end
  end
  s[name](a, out, n, count, stride, dist)
  local in_line = {}
  for i = 0, count - 1 do
    local line, want = s.new(n), s.new(n)
    for k = 0, n - 1 do
      line[k] = input[i * dist + k * stride]
      in_line[i * dist + k * stride] = true
    end
    single[name](line, want, n)
    for k = 0, n - 1 do
      if bits(out, i * dist + k * stride) ~= bits(want, k) then
        check(false, what .. ": line " .. i .. " differs from the single call at " .. k)
        break
      end
    end
  end
  for k = 0, size - 1 do
    if not in_place and bits(a, k) ~= bits(input, k) then
      check(false, what .. ": changed its input at " .. k)
      break
    end
    local untouched = in_place and bits(input, k) or bits(gap, 0)
    if not in_line[k] and bits(out, k) ~= untouched then
      check(false, what .. ": wrote " .. k .. ", between the lines")
      break
    end
  end
end
-- A radix-2 batch of lines that are no power of two long writes nothing.
local odd, odd_out = filled(12, 9), s.new(12)
s.fft_many(odd, odd_out, 6, 2, 1, 6)
check(ffi.string(odd_out, 12 * 16) == ffi.string(s.new(12), 12 * 16), "fft_many with n 6 wrote out")

-- Plans in FFI memory: each line of 8 samples, in end to end and out interleaved, has the bits of
-- the single call; lengths and kinds the library makes no plan for give nil.
for _, kind in ipairs({ s.FORWARD, s.INVERSE }) do
  local p = s.plan(8, kind)
  check(p ~= nil, "plan(8, " .. kind .. ") made nothing")
  if p then
    local input, out = filled(24, 20 + kind), s.new(24)
    s.execute(p, input, out, 3, 1, 8, 3, 1)
    for i = 0, 2 do
      local line, want = s.new(8), s.new(8)
      for k = 0, 7 do line[k] = input[i * 8 + k] end
      ;(kind == s.FORWARD and s.fft or s.ifft)(line, want, 8)
      for k = 0, 7 do
        if bits(out, k * 3 + i) ~= bits(want, k) then
          check(false, "execute of kind " .. kind .. ": line " .. i .. " differs at " .. k)
          break
        end
      end
    end
  end
end
check(s.plan(0) == nil and s.plan(8, 7) == nil, "a plan of n 0 or kind 7")

-- Loading twice, as a second name for the module would, declares nothing twice.
package.loaded.spectra = nil
local ok, err = pcall(require, "spectra")
check(ok, "second load: " .. tostring(err))

return #bad == 0 and "ok" or table.concat(bad, "; ")
