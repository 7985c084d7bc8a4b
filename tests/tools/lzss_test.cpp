// The packer of the runner's "WAVE" resource against the stream layout it must produce,
// and encoder and decoder against each other.
#include "lzss.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(char(b));
    return s;
}

// Streams written by hand from the layout: ring of 4096 spaces, first write at 4078 (0xFEE).
struct Stream {
    const char *name;
    std::string stream;
    size_t size;
    std::string text;
};

TEST(LzssDecode, HandWrittenStreams) {
    const Stream rows[] = {
        {"literals, flag bits from the lowest", bytes({0x07, 'a', 'b', 'c'}), 3, "abc"},
        {"the ring starts as spaces", bytes({0x00, 0x45, 0x32}), 5, "     "},
        // Match at 0xFEE, where the first literal went: 12-bit position from 0xEE and the
        // high half of 0xF1, length 1 + 3, running into the bytes it writes.
        {"first write 18 bytes before the end", bytes({0x03, 'x', 'y', 0xEE, 0xF1}), 6, "xyxyxy"},
        {"mixed flags", bytes({0x05, 'p', 0xEE, 0xF0, 'q'}), 5,
         "pppp"
         "q"},
        // 20 literals fill 0xFEE..0xFFF and wrap to 0 and 1; the match reads from slot 0.
        {"writes wrap around the ring",
         bytes({0xFF, 'A', 'B', 'C', 'D', 'E',  'F', 'G', 'H', 0xFF, 'I',  'J', 'K',
                'L',  'M', 'N', 'O', 'P', 0x0F, 'Q', 'R', 'S', 'T',  0x00, 0x01}),
         24,
         "ABCDEFGHIJKLMNOPQRST"
         "STST"},
        {"stops at the announced size", bytes({0x01, 'z', 0xEE, 0xFF}), 10, "zzzzzzzzzz"},
        {"longest match is 18", bytes({0x01, 'z', 0xEE, 0xFF}), 100, std::string(19, 'z')},
    };
    for (const Stream &row : rows)
        EXPECT_EQ(lzss_decode(row.stream, row.size), row.text) << row.name;
}

TEST(LzssEncode, WritesTheLayout) {
    EXPECT_EQ(lzss_encode(""), "");
    EXPECT_EQ(lzss_encode("abc"), bytes({0x07, 'a', 'b', 'c'}));
    // Eighteen spaces are one match into the ring's initial spaces: a flag byte and a pair
    // whose length half is 15.
    std::string spaces = lzss_encode(std::string(18, ' '));
    ASSERT_EQ(spaces.size(), 3u);
    EXPECT_EQ(spaces[0], 0);
    EXPECT_EQ(spaces[2] & 0x0f, 15);
    // Nine literals need a second flag byte.
    EXPECT_EQ(lzss_encode("abcdefghi"),
              bytes({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'}));
}

TEST(LzssPack, LengthInFrontLittleEndian) {
    std::string text(0x012345, 'q');
    std::string payload = lzss_pack(text);
    EXPECT_EQ(payload.substr(0, 4), bytes({0x45, 0x23, 0x01, 0x00}));
    EXPECT_EQ(payload.substr(4), lzss_encode(text));
    EXPECT_EQ(lzss_pack(""), bytes({0, 0, 0, 0}));
}

TEST(LzssPack, RoundTrips) {
    std::mt19937 rng(12345);
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary.push_back(char(i));
    for (int i = 0; i < 20000; ++i)
        binary.push_back(char(rng() & 0xff));
    // Words from a small vocabulary: many matches at every distance, also beyond the ring.
    const char *words[] = {"local ", "return ",   "function", "(x)", " end\n", "\t",
                           "  ",     "lua_State", "= 0;\r\n", "if ", "{}",     "\x01\xff"};
    std::string text;
    while (text.size() < 300000)
        text += words[rng() % 12];
    std::string runs;
    for (int i = 0; i < 50; ++i)
        runs += std::string(rng() % 40, char('a' + i % 3)) + std::string(rng() % 40, ' ');

    const struct {
        const char *name;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"spaces only", std::string(5000, ' ')},
        {"repetitive", std::string(10000, 'x')},
        {"short runs", runs},
        {"binary", binary},
        {"long text", text},
    };
    for (const auto &row : rows) {
        std::string payload = lzss_pack(row.text);
        std::string back;
        ASSERT_TRUE(lzss_unpack(payload, back)) << row.name;
        EXPECT_EQ(back, row.text) << row.name;
    }
    EXPECT_LT(lzss_pack(std::string(10000, 'x')).size(), 1200u);
    EXPECT_LT(lzss_pack(text).size(), text.size() / 2);
}

TEST(LzssUnpack, RejectsShortPayloads) {
    std::string back;
    EXPECT_FALSE(lzss_unpack(bytes({1, 0, 0}), back));
    EXPECT_FALSE(lzss_unpack(bytes({5, 0, 0, 0, 0x07, 'a', 'b', 'c'}), back));
    std::string cut = lzss_pack(std::string(1000, 'x'));
    cut.pop_back();
    EXPECT_FALSE(lzss_unpack(cut, back));
}

} // namespace
