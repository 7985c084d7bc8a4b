// LZSS as stored in the runner's "WAVE" resource: a 4096-byte ring that starts filled with
// spaces and is first written 18 bytes before its end; one flag byte per eight items, read
// from its lowest bit; a set bit is a literal byte, a clear bit a two-byte match (12-bit
// ring position: low 8 bits in the first byte, high 4 bits in the high half of the second;
// length: the low half of the second byte plus 3).
#pragma once

#include <string>

// The stream alone, without a length in front.
std::string lzss_encode(const std::string &text);

// Decodes until `size` bytes came out or the stream ends; the result may then be shorter.
std::string lzss_decode(const std::string &stream, size_t size);

// The resource payload: the text's length as 32-bit little-endian, then the stream.
std::string lzss_pack(const std::string &text);

// Reverses lzss_pack; false when the payload is shorter than its length field or its
// stream ends before the announced number of bytes came out.
bool lzss_unpack(const std::string &payload, std::string &text);
