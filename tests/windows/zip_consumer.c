/* Built with mingw-w64 from the unpacked Windows zip alone (its spectra.h and one of its import
   libraries) and run under Wine beside the zip's spectra.dll. Prints "ok" or what failed. */
#include <stdio.h>

#include "consumer_checks.h"

static void say(const char *text) {
    fputs(text, stdout);
}

int main(void) {
    return run_checks() ? 1 : 0;
}
