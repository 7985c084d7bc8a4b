/* AFL++ post-processor for fuzzing scriptrun: every ESC byte (0x1b) becomes 0x1c before an
 * input reaches the program. ESC is the first byte of the engine's bytecode signature, and
 * LuaJIT does not verify bytecode: malformed bytecode can crash the engine itself whichever
 * program loads it. Without ESC no input, from a file or the console, is ever taken for
 * bytecode by the engine, so the fuzzing stays on the runner's intake; inputs with "LJ" at
 * bytes 1 and 2 still take the runner's bytecode path and reach the engine as source. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

void *afl_custom_init(void *afl, unsigned int seed) {
    (void)afl;
    (void)seed;
    return malloc(1);
}

size_t afl_custom_post_process(void *data, uint8_t *buf, size_t buf_size, uint8_t **out_buf) {
    (void)data;
    for (size_t i = 0; i < buf_size; i++)
        if (buf[i] == 0x1b)
            buf[i] = 0x1c;
    *out_buf = buf;
    return buf_size;
}

void afl_custom_deinit(void *data) {
    free(data);
}
