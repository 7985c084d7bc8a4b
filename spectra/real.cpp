// Real plans. Not yet served: their size is 0, so no plan is made for them.
#include "plan.h"

size_t real_plan_size(int32_t, bool) {
    return 0;
}
spectra_plan *real_plan_init(void *, size_t, int32_t, bool) {
    return nullptr;
}
void real_execute(const spectra_plan *, int32_t, const void *, size_t, size_t, void *, size_t,
                  size_t, void *) {}
