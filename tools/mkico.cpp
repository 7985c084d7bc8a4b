// Build tool: "mkico ART OUT" turns a text picture into a one-image .ico file.
// ART: lines "= C RRGGBBAA" give character C a colour (alpha 00 is transparent), then one
// line per pixel row, top row first, one character per pixel; every row has the same
// width, the rows are as many as the width, and the side is at most 256.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

void put16(std::string &out, unsigned v) {
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}

void put32(std::string &out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

int fail(const char *what, const std::string &detail) {
    fprintf(stderr, "mkico: %s%s\n", what, detail.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mkico ART OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
        return fail("cannot read ", argv[1]);

    std::map<char, uint32_t> colour; // 0xRRGGBBAA
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() == 12 && line[0] == '=' && line[1] == ' ' && line[3] == ' ')
            colour[line[2]] = uint32_t(std::stoul(line.substr(4), nullptr, 16));
        else if (!line.empty())
            rows.push_back(line);
    }
    size_t side = rows.size();
    if (side == 0 || side > 256)
        return fail("picture must have 1 to 256 rows", "");
    for (const std::string &row : rows) {
        if (row.size() != side)
            return fail("picture is not square at row: ", row);
        for (char c : row)
            if (!colour.count(c))
                return fail("no colour for character in row: ", row);
    }

    // The image is a bottom-up 32-bit BGRA bitmap followed by its 1-bit transparency mask,
    // whose rows are padded to 32 bits; the header counts both halves in its height.
    size_t mask_row = (side + 31) / 32 * 4;
    std::string image;
    put32(image, 40);
    put32(image, uint32_t(side));
    put32(image, uint32_t(2 * side));
    put16(image, 1);  // planes
    put16(image, 32); // bits per pixel
    put32(image, 0);  // uncompressed
    put32(image, uint32_t(side * side * 4 + side * mask_row));
    for (int i = 0; i < 4; ++i)
        put32(image, 0);
    for (size_t y = side; y-- > 0;)
        for (char c : rows[y]) {
            uint32_t rgba = colour[c];
            image.push_back(char((rgba >> 8) & 0xff));
            image.push_back(char((rgba >> 16) & 0xff));
            image.push_back(char((rgba >> 24) & 0xff));
            image.push_back(char(rgba & 0xff));
        }
    for (size_t y = side; y-- > 0;) {
        std::string bits(mask_row, '\0');
        for (size_t x = 0; x < side; ++x)
            if ((colour[rows[y][x]] & 0xff) == 0)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        image += bits;
    }

    std::string out;
    put16(out, 0); // reserved
    put16(out, 1); // icon
    put16(out, 1); // one image
    out.push_back(char(side == 256 ? 0 : side));
    out.push_back(char(side == 256 ? 0 : side));
    out.push_back(0); // no palette
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, uint32_t(image.size()));
    put32(out, 6 + 16);
    out += image;

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    file.close();
    if (!file)
        return fail("cannot write ", argv[2]);
    return 0;
}
