// Build tool: "lzss pack IN OUT" writes IN's bytes as a resource payload (length, then
// LZSS stream); "lzss unpack IN OUT" turns such a payload back into the bytes.
#include "lzss.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char **argv) {
    if (argc != 4 || (strcmp(argv[1], "pack") != 0 && strcmp(argv[1], "unpack") != 0)) {
        fprintf(stderr, "usage: lzss pack|unpack IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        fprintf(stderr, "lzss: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string result;
    if (strcmp(argv[1], "pack") == 0) {
        result = lzss_pack(data);
    } else if (!lzss_unpack(data, result)) {
        fprintf(stderr, "lzss: %s is not a complete payload\n", argv[2]);
        return 1;
    }

    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(result.data(), std::streamsize(result.size()));
    out.close();
    if (!out) {
        fprintf(stderr, "lzss: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
