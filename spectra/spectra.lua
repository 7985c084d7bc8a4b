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
-- Plans: spectra_plan_size, spectra_plan_init, spectra_work_size and spectra_execute are the
-- library's own too. plan(n, kind) makes one in FFI memory (kind s.FORWARD or s.INVERSE, the
-- default), with its work area, or returns nil where the library makes none; execute runs it:
--   local p = s.plan(1024)
--   s.execute(p, a, out)                               -- one line of n samples
--   s.execute(p, a, out, count, 1, n, count, 1)        -- lines end to end in, interleaved out
-- Each side has its own stride and dist (defaults 1 and n); a plan is read-only, so threads
-- may share one, each passing a work area of its own as the last argument.
--
-- The library is loaded by its SONAME, libspectra.so.1, which the runtime package alone
-- provides, then by the plain name "spectra" (libspectra.so, spectra.dll), through the
-- system's search path and LD_LIBRARY_PATH. When the environment variable SPECTRA_LIBRARY is
-- set, it names the file to load instead.
local ffi = require("ffi")

-- A second copy of this module loaded under another name must not declare the record
-- again: the FFI refuses to redefine a struct, while repeating a function is allowed.
if not pcall(ffi.typeof, "fft_complex") then
  ffi.cdef [[
typedef struct fft_complex {
  double re;
  double im;
} fft_complex;
typedef struct spectra_plan spectra_plan;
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
size_t spectra_plan_size(int32_t n, int32_t kind);
spectra_plan *spectra_plan_init(void *memory, size_t size, int32_t n, int32_t kind);
size_t spectra_work_size(const spectra_plan *plan);
void spectra_execute(const spectra_plan *plan, int32_t count, const void *in, int32_t in_stride, int32_t in_dist, void *out, int32_t out_stride, int32_t out_dist, void *work);
]]
ffi.cdef(exports)

local function load_library()
  local path = os.getenv("SPECTRA_LIBRARY")
  if path and path ~= "" then
    return ffi.load(path)
  end
  -- The SONAME first: it names the major version this module was written for, and needs
  -- no development link.
  local ok_soname, lib_soname = pcall(ffi.load, "libspectra.so.1")
  if ok_soname then
    return lib_soname
  end
  local ok, lib = pcall(ffi.load, "spectra")
  if ok then
    return lib
  end
  error(lib, 2)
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

M.FORWARD, M.INVERSE, M.REAL_FORWARD, M.REAL_INVERSE = 0, 1, 2, 3

local bytes = ffi.typeof("uint8_t[?]")

-- size bytes of FFI memory at a 16-byte aligned address: the address, and the array that owns
-- it (which must be kept as long as the address is used).
local function aligned(size)
  local owner = bytes(size + 15)
  local skip = tonumber((16 - ffi.cast("uintptr_t", owner) % 16) % 16)
  return ffi.cast("uint8_t *", owner) + skip, owner
end

-- A plan of n samples and kind in FFI memory, with a work area of its own; nil when the
-- library makes no plan of that length and kind.
function M.plan(n, kind)
  kind = kind or M.FORWARD
  local size = tonumber(lib.spectra_plan_size(n, kind))
  if size == 0 then
    return nil
  end
  local at, memory = aligned(size)
  local plan = lib.spectra_plan_init(at, size, n, kind)
  if plan == nil then
    return nil
  end
  local work_size = tonumber(lib.spectra_work_size(plan))
  local work, work_memory = nil, nil
  if work_size > 0 then
    work, work_memory = aligned(work_size)
  end
  return { plan = plan, n = n, kind = kind, work = work, memory = memory, work_memory = work_memory }
end

-- Runs plan p on count lines (1 unless given) of input to output, each side with its own stride
-- and dist (1 and n unless given), with p's work area unless another is given.
function M.execute(p, input, output, count, in_stride, in_dist, out_stride, out_dist, work)
  lib.spectra_execute(p.plan, count or 1, input, in_stride or 1, in_dist or p.n, output,
    out_stride or 1, out_dist or p.n, work or p.work)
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
