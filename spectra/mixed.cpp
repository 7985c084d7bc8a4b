// Lengths that are not powers of two. Not yet served: no table, so no plan is made for them.
#include "plan.h"

size_t mixed_table_size(int32_t) {
    return 0;
}
size_t mixed_work_size(int32_t) {
    return 0;
}
void mixed_init(void *, int32_t, bool) {}
void mixed_line(const void *, int32_t, bool, const fft_complex *, size_t, fft_complex *, size_t,
                void *) {}
