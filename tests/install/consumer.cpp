// The C consumer compiled as C++: links only if spectra.h declares C linkage.
#include "consumer.c"
