// The three integer probes. Their counting loops wrap modulo 2^32, computed in unsigned
// arithmetic; each returns exactly what its loop would.
#include "spectra.h"

extern "C" {

int32_t test01(int32_t n) {
    // Closed form: the counter climbs to the wrapped bound n + 1 when that bound is positive
    // and the loop never runs otherwise.
    const int32_t bound = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    return bound > 0 ? bound : 0;
}

int32_t test02(int32_t n) {
    // Early exit: once the doubling has pushed the bit out, v stays 0 for the rest of the loop.
    uint32_t v = 1;
    for (int32_t i = 1; i < n && v != 0; ++i) {
        v = v + v;
    }
    return static_cast<int32_t>(v);
}

int32_t test03(int32_t n) {
    // Early exit: the product is 0 from 34! on (2 divides it 32 times) and stays 0.
    uint32_t p = 1;
    for (int32_t i = 1; i < n && p != 0; ++i) {
        p = p * static_cast<uint32_t>(i);
    }
    return static_cast<int32_t>(p);
}

} // extern "C"
