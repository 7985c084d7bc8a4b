#include "lzss.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const size_t ring_size = 4096;
const size_t max_match = 18; // the 4-bit length field plus 3
const size_t min_match = 3;  // a two-byte match must save something
const size_t ring_start = ring_size - max_match;
const size_t chain_limit = 512; // bounds the search on long runs of equal bytes

size_t hash3(const unsigned char *p) {
    return ((size_t(p[0]) << 8) ^ (size_t(p[1]) << 4) ^ p[2]) & 0xfff;
}

} // namespace

std::string lzss_encode(const std::string &text) {
    // The decoder's ring starts as 4096 spaces, so the text is matched against a history
    // that begins with that many spaces; history position h sits at ring slot h - 18.
    std::vector<unsigned char> hist(ring_size, ' ');
    hist.insert(hist.end(), text.begin(), text.end());
    const size_t end = hist.size();

    // Chains of earlier positions with the same three-byte hash, newest first.
    std::vector<int64_t> head(4096, -1);
    std::vector<int64_t> prev(end, -1);
    auto insert = [&](size_t pos) {
        if (pos + min_match <= end) {
            size_t h = hash3(&hist[pos]);
            prev[pos] = head[h];
            head[h] = int64_t(pos);
        }
    };
    for (size_t pos = 0; pos < ring_size; ++pos)
        insert(pos);

    std::string out;
    size_t flag_at = 0;
    int items = 8;
    size_t cur = ring_size;
    while (cur < end) {
        if (items == 8) {
            flag_at = out.size();
            out.push_back(0);
            items = 0;
        }

        // Longest match that starts at most 4096 bytes back; it may run into the bytes
        // it produces, since the decoder copies one byte at a time.
        size_t best_len = 0, best_pos = 0;
        size_t limit = std::min(max_match, end - cur);
        if (limit >= min_match) {
            size_t steps = 0;
            for (int64_t c = head[hash3(&hist[cur])]; c >= 0 && steps < chain_limit;
                 c = prev[size_t(c)], ++steps) {
                size_t cand = size_t(c);
                if (cur - cand > ring_size)
                    break;
                size_t len = 0;
                while (len < limit && hist[cand + len] == hist[cur + len])
                    ++len;
                if (len > best_len) {
                    best_len = len;
                    best_pos = cand;
                    if (len == limit)
                        break;
                }
            }
        }

        size_t take = 1;
        if (best_len >= min_match) {
            size_t slot = (best_pos - max_match) & (ring_size - 1);
            out.push_back(char(slot & 0xff));
            out.push_back(char(((slot >> 4) & 0xf0) | (best_len - min_match)));
            take = best_len;
        } else {
            out[flag_at] = char(out[flag_at] | (1 << items));
            out.push_back(char(hist[cur]));
        }
        ++items;
        for (size_t i = 0; i < take; ++i)
            insert(cur + i);
        cur += take;
    }
    return out;
}

std::string lzss_decode(const std::string &stream, size_t size) {
    unsigned char ring[ring_size];
    std::fill(ring, ring + ring_size, ' ');
    size_t r = ring_start;
    std::string out;
    size_t at = 0;
    unsigned flags = 0;
    int items = 8;
    while (out.size() < size && at < stream.size()) {
        if (items == 8) {
            flags = (unsigned char)stream[at++];
            items = 0;
            continue;
        }
        if (flags & (1u << items++)) {
            unsigned char c = (unsigned char)stream[at++];
            out.push_back(char(c));
            ring[r] = c;
            r = (r + 1) & (ring_size - 1);
        } else {
            if (at + 2 > stream.size())
                break;
            unsigned b0 = (unsigned char)stream[at], b1 = (unsigned char)stream[at + 1];
            at += 2;
            size_t pos = b0 | ((b1 & 0xf0) << 4);
            size_t len = (b1 & 0x0f) + min_match;
            for (size_t k = 0; k < len && out.size() < size; ++k) {
                unsigned char c = ring[(pos + k) & (ring_size - 1)];
                out.push_back(char(c));
                ring[r] = c;
                r = (r + 1) & (ring_size - 1);
            }
        }
    }
    return out;
}

std::string lzss_pack(const std::string &text) {
    uint32_t n = uint32_t(text.size());
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(char((n >> (8 * i)) & 0xff));
    return out + lzss_encode(text);
}

bool lzss_unpack(const std::string &payload, std::string &text) {
    if (payload.size() < 4)
        return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= uint32_t((unsigned char)payload[i]) << (8 * i);
    text = lzss_decode(payload.substr(4), n);
    return text.size() == n;
}
