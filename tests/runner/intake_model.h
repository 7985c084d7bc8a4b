// Models of what scriptrun gathers as the script text, written from the rules of its intake and
// not from its code, and the engine as the independent judge of what a text prints. The tests
// hold the program's echo, "tmp.lua" and standard output against these.
#pragma once

#include <lua.hpp>

#include <cstring>
#include <string>

// Bytes per line read: the line buffer holds 512 bytes with its terminating zero.
inline constexpr size_t read_size = 511;

// File mode: the file is read in pieces of at most 511 bytes that stop after a newline; each
// piece contributes its bytes up to its first zero byte, and nothing goes between pieces.
inline std::string file_text_model(const std::string &bytes) {
    std::string text;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && end - at < read_size)
            if (bytes[end++] == '\n')
                break;
        std::string piece = bytes.substr(at, end - at);
        text += piece.substr(0, piece.find('\0'));
        at = end;
    }
    return text;
}

// Console mode: lines up to a later line that reads "END". A line ending in CR LF ends at the
// CR. A line arrives in pieces of at most 511 bytes (counting its CR and LF); each piece
// contributes its bytes up to its first zero byte, and the pieces of a line are joined. A line
// that contributes nothing is dropped; every other line is followed by one newline. Only a line
// that came in one piece can end the input, and never the first line.
inline std::string console_text_model(const std::string &input) {
    std::string text;
    size_t at = 0;
    bool first = true;
    while (at < input.size()) {
        size_t lf = input.find('\n', at);
        bool has_lf = lf != std::string::npos;
        std::string raw = input.substr(at, has_lf ? lf + 1 - at : std::string::npos);
        at = has_lf ? lf + 1 : input.size();
        size_t body = raw.size() - (has_lf ? 1 : 0);
        if (has_lf && body > 0 && raw[body - 1] == '\r')
            body -= 1;

        std::string line;
        for (size_t p = 0; p < raw.size(); p += read_size)
            for (size_t k = p; k < p + read_size && k < body && raw[k] != '\0'; k++)
                line += raw[k];

        bool one_piece = has_lf ? raw.size() <= read_size : raw.size() < read_size;
        std::string as_text = raw.substr(0, body);
        as_text = as_text.substr(0, as_text.find('\0'));
        if (!first && one_piece && as_text == "END")
            break;
        if (!line.empty())
            text += line + "\n";
        first = false;
    }
    return text;
}

// What the engine leaves for printing after a load (and, when it succeeded, a protected call):
// the top value's text up to its first zero byte, or nothing when the stack is empty or the
// value has no text form. With a path the chunk is loaded from that file, else from text.
inline std::string engine_prints(const std::string &text, const char *path = nullptr) {
    lua_State *L = luaL_newstate();
    if (L == nullptr)
        return "<no engine state>";
    luaL_openlibs(L);
    int status = path != nullptr ? luaL_loadfile(L, path) : luaL_loadstring(L, text.c_str());
    if (status == 0)
        lua_pcall(L, 0, LUA_MULTRET, 0);
    std::string printed;
    if (lua_gettop(L) > 0) {
        const char *s = lua_tolstring(L, -1, nullptr);
        if (s != nullptr)
            printed = s;
    }
    lua_close(L);
    return printed;
}

// The console dialogue: prompt, echo of the text with its closing empty line, then the result.
inline std::string console_dialogue(const std::string &text) {
    return "input string\n" + text + "\n" + engine_prints(text);
}

// A short, printable form of bytes for failure messages.
inline std::string shown(const std::string &bytes, size_t limit = 300) {
    std::string s;
    for (size_t i = 0; i < bytes.size() && i < limit; i++) {
        unsigned char c = (unsigned char)bytes[i];
        if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else if (c == '\\')
            s += "\\\\";
        else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        } else
            s += (char)c;
    }
    if (bytes.size() > limit)
        s += "... (" + std::to_string(bytes.size()) + " bytes)";
    return s;
}
