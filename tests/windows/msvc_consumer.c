/* Built by clang-cl for the MSVC targets and linked by lld-link against the zip's spectra.lib,
   with no C runtime: its own entry point, and the three kernel32.dll functions it needs
   declared here and imported through a library made from kernel32.def. Run under Wine beside
   the zip's spectra.dll; prints "ok" or what failed, and exits with the count of failures. */
#include "consumer_checks.h"

__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *data, unsigned long size,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int status);

/* The compiler marks a program that uses floating point with a reference to this symbol,
   which the C runtime would define. */
int _fltused;

static void say(const char *text) {
    unsigned long size = 0, written;
    while (text[size])
        size++;
    WriteFile(GetStdHandle((unsigned long)-11), text, size, &written, 0); /* standard output */
}

void entry(void) {
    ExitProcess((unsigned int)run_checks());
}
