// The plan exports: every argument checked here, then handed to the kind's own functions. The
// complex plans of this file serve powers of two through the batch paths with a table of their
// twiddles, every line with the bits of fft and ifft on it, and every other length through
// mixed.cpp.
#include "plan.h"
#include "bits.h"

#include <cstring>

// What identifies a build: its version, the width of a pointer, the kernel sets it carries, the
// processor and the compiler. A plan holds values (and a layout) only this build is known to make
// and read alike, so a plan made by any other build is refused. The stamp is the FNV-1a hash of
// that text.
#define SPECTRA_STR2(x) #x
#define SPECTRA_STR(x) SPECTRA_STR2(x)
#if defined(SPECTRA_AVX)
#define SPECTRA_KERNELS "avx+portable"
#else
#define SPECTRA_KERNELS "portable"
#endif
#if defined(__x86_64__) || defined(_M_X64)
#define SPECTRA_CPU "x86_64"
#elif defined(__i386__) || defined(_M_IX86)
#define SPECTRA_CPU "i386"
#elif defined(__aarch64__)
#define SPECTRA_CPU "arm64"
#elif defined(__arm__)
#define SPECTRA_CPU "arm"
#elif defined(__powerpc64__)
#define SPECTRA_CPU "ppc64"
#elif defined(__s390x__)
#define SPECTRA_CPU "s390x"
#else
#define SPECTRA_CPU "other"
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define SPECTRA_ORDER "big-endian"
#else
#define SPECTRA_ORDER "little-endian"
#endif
static constexpr char build_text[] = "spectra " SPECTRA_STR(
    SPECTRA_VERSION) " " SPECTRA_CPU " " SPECTRA_ORDER " " SPECTRA_KERNELS
                     " pointer " SPECTRA_STR(__SIZEOF_POINTER__) " " __VERSION__;

static constexpr uint64_t fnv1a(const char *text) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (; *text != 0; ++text) {
        hash = (hash ^ static_cast<unsigned char>(*text)) * 0x100000001b3u;
    }
    return hash;
}

uint64_t plan_stamp() {
    return fnv1a(build_text);
}

// A head this build could have written: its stamp, a kind it knows, and the size and work that
// this build gives that length and kind.
bool plan_is_valid(const spectra_plan *plan) {
    if (plan == nullptr || reinterpret_cast<uintptr_t>(plan) % 16 != 0 ||
        plan->stamp != plan_stamp() || plan->n < 1 || plan->kind < SPECTRA_FORWARD ||
        plan->kind > SPECTRA_REAL_INVERSE) {
        return false;
    }
    const bool real = plan->kind >= SPECTRA_REAL_FORWARD;
    const bool inverse = plan->kind == SPECTRA_INVERSE || plan->kind == SPECTRA_REAL_INVERSE;
    const size_t bytes =
        real ? real_plan_size(plan->n, inverse) : complex_plan_size(plan->n, inverse);
    if (bytes == 0 || plan->bytes != bytes) {
        return false;
    }
    if (real) {
        return true;
    }
    if (is_power_of_two(plan->n)) {
        return plan->work == 0 && plan->part[0] == plan_head_bytes &&
               plan->part[1] == static_cast<uint64_t>(plan->n / 2);
    }
    return plan->work == round16(mixed_work_size(plan->n));
}

spectra_plan *plan_head(void *memory, size_t bytes, size_t work, int32_t n, int32_t kind) {
    spectra_plan head{};
    head.stamp = plan_stamp();
    head.bytes = bytes;
    head.work = work;
    head.n = n;
    head.kind = kind;
    std::memcpy(memory, &head, sizeof head);
    return static_cast<spectra_plan *>(memory);
}

// A power of two n keeps the n / 2 twiddles of its stages after the head, in the order the
// stages take them: 8 n bytes, so up to 2^30 on 64-bit builds; a size a 32-bit build cannot hold
// (from 2^29 on) gives 0.
static size_t radix2_plan_size(int32_t n) {
    const size_t twiddles = static_cast<size_t>(n / 2);
    if (twiddles > (SIZE_MAX - plan_head_bytes) / sizeof(twiddle)) {
        return 0;
    }
    return plan_head_bytes + twiddles * sizeof(twiddle);
}

size_t complex_plan_size(int32_t n, bool) {
    if (n < 1) {
        return 0;
    }
    if (is_power_of_two(n)) {
        return radix2_plan_size(n);
    }
    const size_t table = mixed_table_size(n);
    return table ? plan_head_bytes + round16(table) : 0;
}

spectra_plan *complex_plan_init(void *memory, size_t size, int32_t n, bool inverse) {
    const size_t bytes = complex_plan_size(n, inverse);
    if (bytes == 0 || size < bytes) {
        return nullptr;
    }
    unsigned char *parts = static_cast<unsigned char *>(memory) + plan_head_bytes;
    if (is_power_of_two(n)) {
        twiddle *table = reinterpret_cast<twiddle *>(parts);
        radix2_fill_table(table, n, radix2_bits(n), radix2_step(inverse ? -2.0 : 2.0, n));
        spectra_plan *plan = plan_head(memory, bytes, 0, n, inverse ? 1 : 0);
        plan->part[0] = plan_head_bytes;
        plan->part[1] = static_cast<uint64_t>(n / 2);
        return plan;
    }
    const size_t work = round16(mixed_work_size(n));
    spectra_plan *plan = plan_head(memory, bytes, work, n, inverse ? 1 : 0);
    mixed_init(parts, n, inverse);
    return plan;
}

void complex_execute(const spectra_plan *plan, int32_t count, const fft_complex *in,
                     size_t in_stride, size_t in_dist, fft_complex *out, size_t out_stride,
                     size_t out_dist, void *work) {
    const int32_t n = plan->n;
    const bool inverse = plan->kind == SPECTRA_INVERSE;
    const unsigned char *parts = reinterpret_cast<const unsigned char *>(plan) + plan_head_bytes;
    if (!is_power_of_two(n)) {
        for (int32_t i = 0; i < count; ++i) {
            mixed_line(parts, n, inverse, in + static_cast<size_t>(i) * in_dist, in_stride,
                       out + static_cast<size_t>(i) * out_dist, out_stride, work);
        }
        return;
    }
    // The batch paths with the plan's table: the samples are read from in once, in its own
    // layout, and turned in out.
    radix2_many(in, {in_stride, in_dist}, out, {out_stride, out_dist}, n, count,
                inverse ? -2.0 : 2.0, inverse, reinterpret_cast<const twiddle *>(parts));
}

extern "C" {

size_t spectra_plan_size(int32_t n, int32_t kind) {
    switch (kind) {
    case SPECTRA_FORWARD:
    case SPECTRA_INVERSE:
        return complex_plan_size(n, kind == SPECTRA_INVERSE);
    case SPECTRA_REAL_FORWARD:
    case SPECTRA_REAL_INVERSE:
        return n >= 1 ? real_plan_size(n, kind == SPECTRA_REAL_INVERSE) : 0;
    default:
        return 0;
    }
}

spectra_plan *spectra_plan_init(void *memory, size_t size, int32_t n, int32_t kind) {
    const size_t bytes = spectra_plan_size(n, kind);
    if (memory == nullptr || reinterpret_cast<uintptr_t>(memory) % 16 != 0 || bytes == 0 ||
        size < bytes) {
        return nullptr;
    }
    if (kind == SPECTRA_REAL_FORWARD || kind == SPECTRA_REAL_INVERSE) {
        return real_plan_init(memory, size, n, kind == SPECTRA_REAL_INVERSE);
    }
    return complex_plan_init(memory, size, n, kind == SPECTRA_INVERSE);
}

size_t spectra_work_size(const spectra_plan *plan) {
    return plan_is_valid(plan) ? plan->work : 0;
}

void spectra_execute(const spectra_plan *plan, int32_t count, const void *in, int32_t in_stride,
                     int32_t in_dist, void *out, int32_t out_stride, int32_t out_dist, void *work) {
    if (!plan_is_valid(plan) || count < 1 || in_stride < 1 || out_stride < 1 || in_dist < 0 ||
        out_dist < 0 || in == nullptr || out == nullptr ||
        (plan->work != 0 && (work == nullptr || reinterpret_cast<uintptr_t>(work) % 16 != 0))) {
        return;
    }
    const size_t is = static_cast<size_t>(in_stride);
    const size_t id = static_cast<size_t>(in_dist);
    const size_t os = static_cast<size_t>(out_stride);
    const size_t od = static_cast<size_t>(out_dist);
    if (plan->kind == SPECTRA_REAL_FORWARD || plan->kind == SPECTRA_REAL_INVERSE) {
        real_execute(plan, count, in, is, id, out, os, od, work);
        return;
    }
    complex_execute(plan, count, static_cast<const fft_complex *>(in), is, id,
                    static_cast<fft_complex *>(out), os, od, work);
}

} // extern "C"
