-- spectra.lua: libspectra for LuaJIT through its FFI.
--
--   local s = require("spectra")
--   local a = s.array({{1, 0}, {2, 0}, {3, 0}, {4, 0}})
--   local out = s.new(4)
--   s.fft(a, out, 4)
--   print(s.totable(out, 4)[2][1])        --> -2
--
-- The fields fft_bitr, fft_swap, fft, ifft, dft, idft, test01, test02, test03 and the batch
-- calls fft_many, ifft_many, dft_many and idft_many are the library's own functions, called
-- directly on arrays of fft_complex; as in C, the caller owns the arrays, chooses the counts
-- and keeps to the preconditions (see spectra(3)). A batch call takes count lines of n
-- samples, sample k of line i at index i * dist + k * stride (0-based) of both arrays:
--   s.fft_many(a, out, n, count, 1, n)       -- lines end to end, the rows of a matrix
--   s.fft_many(a, out, n, count, count, 1)   -- lines interleaved, its columns
-- Unlike fft, a batch call leaves its input as it was unless out is the input itself.
-- Helpers: new(n) makes a zeroed array of n samples, array(t) makes one from a Lua table of
-- {re, im} pairs, totable(a, n) turns n samples back into such pairs.
--
-- The library is loaded from the prefix this module is installed in when it is there
-- (PREFIX/lib/libspectra.so.1 for PREFIX/share/lua/5.1/spectra.lua), then by its SONAME,
-- libspectra.so.1, which the runtime package alone provides, then by the plain name
-- "spectra" (libspectra.so, spectra.dll), through the system's search path and
-- LD_LIBRARY_PATH. When the environment variable SPECTRA_LIBRARY is set, it names the file to
-- load instead.
local ffi = require("ffi")

-- A second copy of this module loaded under another name must not declare the record
-- again: the FFI refuses to redefine a struct, while repeating a function is allowed.
if not pcall(ffi.typeof, "fft_complex") then
  ffi.cdef [[
typedef struct fft_complex {
  double re;
  double im;
} fft_complex;
]]
end
local exports = [[
int32_t fft_bitr(int32_t index, int32_t nbits);
void fft_swap(fft_complex *a, fft_complex *b);
void fft(fft_complex *in, fft_complex *out, int32_t n);
void ifft(fft_complex *in, fft_complex *out, int32_t n);
void dft(const fft_complex *in, fft_complex *out, int32_t n);
void idft(const fft_complex *in, fft_complex *out, int32_t n);
int32_t test01(int32_t n);
int32_t test02(int32_t n);
int32_t test03(int32_t n);
void fft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride, int32_t dist);
void ifft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride, int32_t dist);
void dft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride, int32_t dist);
void idft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride, int32_t dist);
]]
ffi.cdef(exports)

-- The library installed with this module: a prefix install (into $HOME/.local, say) puts
-- it in PREFIX/lib, where the dynamic linker does not look, and the SONAME would find another
-- prefix's library first. The packages' module in /usr finds theirs by the SONAME.
local function own_library()
  local source = debug.getinfo(1, "S").source
  local prefix = source:match("^@(.+)/share/lua/5%.1/[^/]+%.lua$")
  if not prefix then
    return nil
  end
  local path = prefix .. "/lib/libspectra.so.1"
  local file = io.open(path, "rb")
  if not file then
    return nil
  end
  file:close()
  return path
end

local function load_library()
  local path = os.getenv("SPECTRA_LIBRARY")
  if path and path ~= "" then
    local ok, lib = pcall(ffi.load, path)
    if ok then
      return lib
    end
    error("spectra: cannot load SPECTRA_LIBRARY=" .. path .. ": " .. lib, 0)
  end
  -- The prefix's own first, then the SONAME: it names the major version this module was
  -- written for, and needs no development link.
  local tries = { own_library() }
  if ffi.os ~= "Windows" then
    tries[#tries + 1] = "libspectra.so.1"
  end
  tries[#tries + 1] = "spectra"
  local failures = {}
  for _, name in ipairs(tries) do
    local ok, lib = pcall(ffi.load, name)
    if ok then
      return lib
    end
    failures[#failures + 1] = "\n  " .. tostring(lib)
  end
  error("spectra: cannot load the library libspectra; tried:" .. table.concat(failures) ..
        "\nInstall the package libspectra1 or the library from source (cmake --install), " ..
        "or set SPECTRA_LIBRARY to the library's file, libspectra.so.1.", 0)
end

local lib = load_library()
local complex_array = ffi.typeof("fft_complex[?]")

local M = {
  -- The function values below do not keep the library loaded; this reference does.
  library = lib,
}
-- The functions declared above, each name once: "name(" in the declarations.
for name in exports:gmatch("([%w_]+)%(") do
  M[name] = lib[name]
end

-- A zeroed array of n samples (n may be 0).
function M.new(n)
  return complex_array(n)
end

-- An array made from a Lua table of {re, im} pairs; also returns the count.
function M.array(pairs_)
  local n = #pairs_
  local a = complex_array(n)
  for k = 1, n do
    local p = pairs_[k]
    a[k - 1].re = p[1]
    a[k - 1].im = p[2]
  end
  return a, n
end

-- The first n samples of an array as a Lua table of {re, im} pairs.
function M.totable(a, n)
  local t = {}
  for k = 1, n do
    t[k] = { a[k - 1].re, a[k - 1].im }
  end
  return t
end

return M
