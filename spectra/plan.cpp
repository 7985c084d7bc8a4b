// The plan exports: every argument checked here, then handed to the kind's own functions. The
// complex plans of this file serve powers of two through the batch walk, every line with the
// bits of fft and ifft on it, and every other length through mixed.cpp.
#include "plan.h"

#include <cstring>

uint64_t plan_stamp() {
    // "spectra" and the width of a pointer: a plan made by another build is refused.
    return 0x7370656374726100u | sizeof(void *);
}

bool plan_is_valid(const spectra_plan *plan) {
    return plan != nullptr && plan->stamp == plan_stamp() && plan->n >= 1 && plan->kind >= 0 &&
           plan->kind <= 3;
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

size_t complex_plan_size(int32_t n, bool) {
    if (n < 1) {
        return 0;
    }
    if (is_power_of_two(n)) {
        return plan_head_bytes;
    }
    const size_t table = mixed_table_size(n);
    return table ? plan_head_bytes + round16(table) : 0;
}

spectra_plan *complex_plan_init(void *memory, size_t size, int32_t n, bool inverse) {
    const size_t bytes = complex_plan_size(n, inverse);
    if (bytes == 0 || size < bytes) {
        return nullptr;
    }
    const size_t work = is_power_of_two(n) ? 0 : round16(mixed_work_size(n));
    spectra_plan *plan = plan_head(memory, bytes, work, n, inverse ? 1 : 0);
    if (!is_power_of_two(n)) {
        mixed_init(static_cast<unsigned char *>(memory) + plan_head_bytes, n, inverse);
    }
    return plan;
}

void complex_execute(const spectra_plan *plan, int32_t count, const fft_complex *in,
                     size_t in_stride, size_t in_dist, fft_complex *out, size_t out_stride,
                     size_t out_dist, void *work) {
    const int32_t n = plan->n;
    const bool inverse = plan->kind == SPECTRA_INVERSE;
    if (!is_power_of_two(n)) {
        const void *table = reinterpret_cast<const unsigned char *>(plan) + plan_head_bytes;
        for (int32_t i = 0; i < count; ++i) {
            mixed_line(table, n, inverse, in + static_cast<size_t>(i) * in_dist, in_stride,
                       out + static_cast<size_t>(i) * out_dist, out_stride, work);
        }
        return;
    }
    // The samples go to out in its own layout first, then the batch walk turns them there.
    if (in != out || in_stride != out_stride || in_dist != out_dist) {
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t k = 0; k < n; ++k) {
                std::memcpy(
                    out + static_cast<size_t>(i) * out_dist + static_cast<size_t>(k) * out_stride,
                    in + static_cast<size_t>(i) * in_dist + static_cast<size_t>(k) * in_stride,
                    sizeof *in);
            }
        }
    }
    radix2_many(out, out, n, count, out_stride, out_dist, inverse ? -2.0 : 2.0, inverse);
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
        out_dist < 0 || in == nullptr || out == nullptr || (plan->work != 0 && work == nullptr)) {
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
