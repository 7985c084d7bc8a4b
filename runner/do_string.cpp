// scriptrun: runs one Lua script on the embedded LuaJIT engine and prints the text of the value
// left on top of the engine's stack. The script comes from the file named by the first argument
// (source text, or bytecode recognised by "LJ" at bytes 1 and 2) or, without an argument, from
// console lines up to a line "END". A source script's text is copied to "tmp.lua" afterwards.
// The exit status is 0 on every path; the runner's own troubles go to standard error.

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <sys/stat.h>
#include <utility>

#define STR_LEN 512

char LineStr[STR_LEN];
int bin_mode = 0;
char *buf = NULL;
lua_State *L = NULL;

int main(int argc, char *argv[]) {
    int lsize = 0;
    int count = 0;
    int ln = 0;
    int ifl = 0;
    char *error_message = NULL;
    // Room allocated for buf; kept apart from lsize so that appending grows it geometrically.
    size_t cap = 0;

#ifdef SIGPIPE
    // A reader that went away is a failing standard output, not a reason to die.
    signal(SIGPIPE, SIG_IGN);
#endif

    // The engine exists before the command line is looked at.
    L = luaL_newstate();
    if (L == NULL) {
        fprintf(stderr, "scriptrun: cannot create the engine state\n");
        return 0;
    }
    luaL_openlibs(L);

    if (argc > 1) {
        // File mode: the first argument names the script; the rest are ignored.
        struct stat stat_buf;
        memset(&stat_buf, 0, sizeof stat_buf);
        int stat_overflow = stat(argv[1], &stat_buf) != 0 && errno == EOVERFLOW;

        // A folder opens on some platforms but cannot be read as a script.
        FILE *fr = fopen(argv[1], "rb");
        if (fr == NULL || S_ISDIR(stat_buf.st_mode)) {
            if (fr != NULL)
                fclose(fr);
            printf("err file open");
            lua_close(L);
            return 0;
        }

        // Sizes and counters are signed 32-bit: larger files are refused before any reading.
        if (stat_overflow || std::cmp_greater(stat_buf.st_size, INT32_MAX)) {
            fclose(fr);
            fprintf(stderr, "scriptrun: %s: script file of 2 GiB or more, not run\n", argv[1]);
            lua_close(L);
            return 0;
        }

        // The whole file is read, though only bytes 1 and 2 decide whether it is bytecode.
        size_t fsize = (size_t)stat_buf.st_size;
        char *buff = (char *)malloc(fsize + 1);
        if (buff == NULL) {
            fclose(fr);
            fprintf(stderr, "scriptrun: out of memory reading %s, not run\n", argv[1]);
            lua_close(L);
            return 0;
        }
        size_t got = fread(buff, 1, fsize, fr);
        fclose(fr);
        fr = NULL;
        if (got >= 3 && buff[1] == 'L' && buff[2] == 'J') {
            bin_mode = 1;
        } else {
            fr = fopen(argv[1], "r");
            bin_mode = 0;
        }
        if (bin_mode == 0 && fr != NULL && fsize > 0) {
            // The text read in text mode is never longer than the file, so the buffer just
            // filled, one byte longer for the terminator, becomes the script buffer: no growing
            // and copying, no fresh pages to fault in.
            buff[0] = '\0';
            buf = buff;
            cap = fsize + 1;
        } else {
            free(buff);
        }
        buff = NULL;

        if (bin_mode == 0) {
            if (fr == NULL) {
                printf("err file open");
                lua_close(L);
                return 0;
            }
            // Every read that yields text appends it exactly as read, newline included.
            while (fgets(LineStr, STR_LEN, fr) != NULL) {
                ln = (int)strlen(LineStr);
                if (ln == 0)
                    continue;
                if ((long long)lsize + ln + 1 > INT32_MAX) {
                    fclose(fr);
                    fprintf(stderr, "scriptrun: %s: script text too long, not run\n", argv[1]);
                    lua_close(L);
                    free(buf);
                    return 0;
                }
                size_t used = (size_t)(lsize - count);
                size_t need = used + (size_t)ln + 1;
                if (need > cap) {
                    size_t grown = need + need / 2;
                    char *p = (char *)realloc(buf, grown);
                    if (p == NULL) {
                        fclose(fr);
                        fprintf(stderr, "scriptrun: out of memory reading %s, not run\n", argv[1]);
                        lua_close(L);
                        free(buf);
                        return 0;
                    }
                    buf = p;
                    cap = grown;
                }
                memcpy(buf + used, LineStr, (size_t)ln + 1);
                lsize += ln + 1;
                count += 1;
            }
            fclose(fr);
        }
    } else {
        // Console mode: lines up to a line "END"; the first line is always script text.
        printf("input string\n");
        int first_line = 1;
        int input_done = 0;
        while (!input_done) {
            memset(LineStr, 0, STR_LEN);
            if (fgets(LineStr, STR_LEN, stdin) == NULL)
                break;
            // A line longer than the buffer arrives in pieces that are joined as they come.
            int piece = 0;
            int line_len = 0;
            int cr_held = 0;
            for (;;) {
                // LineStr was cleared, so a newline anywhere in it ends this read.
                char *nl = (char *)memchr(LineStr, '\n', STR_LEN);
                int more = nl == NULL && !feof(stdin) && !ferror(stdin);
                if (nl != NULL) {
                    *nl = '\0';
                    if (nl > LineStr && nl[-1] == '\r')
                        nl[-1] = '\0';
                }
                if (piece == 0 && !more && !first_line && strcmp(LineStr, "END") == 0) {
                    input_done = 1;
                    break;
                }
                // A CR that closed the previous piece belongs to a CR LF line end.
                if (piece > 0 && nl == LineStr && cr_held) {
                    lsize -= 1;
                    line_len -= 1;
                    buf[lsize] = '\0';
                }
                ln = (int)strlen(LineStr);
                if (ln > 0) {
                    // One byte is kept in hand for the newline that closes the line.
                    if ((long long)lsize + ln + 1 > INT32_MAX) {
                        fprintf(stderr, "scriptrun: console script text too long, not run\n");
                        lua_close(L);
                        free(buf);
                        return 0;
                    }
                    size_t need = (size_t)lsize + (size_t)ln + 2;
                    if (need > cap) {
                        size_t grown = need + need / 2;
                        char *p = (char *)realloc(buf, grown);
                        if (p == NULL) {
                            fprintf(stderr, "scriptrun: out of memory reading the console, "
                                            "not run\n");
                            lua_close(L);
                            free(buf);
                            return 0;
                        }
                        buf = p;
                        cap = grown;
                    }
                    memcpy(buf + lsize, LineStr, (size_t)ln + 1);
                    lsize += ln;
                    line_len += ln;
                }
                cr_held = more && ln == STR_LEN - 1 && LineStr[STR_LEN - 2] == '\r';
                if (!more)
                    break;
                memset(LineStr, 0, STR_LEN);
                if (fgets(LineStr, STR_LEN, stdin) == NULL)
                    break;
                piece += 1;
            }
            // An empty line adds nothing, not even its newline.
            if (line_len > 0) {
                buf[lsize] = '\n';
                lsize += 1;
                buf[lsize] = '\0';
            }
            first_line = 0;
        }
        printf("%s\n", buf != NULL ? buf : "");
    }

    // Stack check; on failure nothing runs and "tmp.lua" is left alone.
    ifl = lua_checkstack(L, 0);
    if (ifl == 0) {
        lua_close(L);
        free(buf);
        return 0;
    }

    // Load, and call only when the load succeeded; a source script always loads from buf.
    int status;
    if (bin_mode == 1)
        status = luaL_loadfile(L, argv[1]);
    else
        status = luaL_loadstring(L, buf != NULL ? buf : "");
    if (status == 0)
        lua_pcall(L, 0, LUA_MULTRET, 0);

    // The top value's text, when it has one: a result, or the engine's error message.
    if (lua_gettop(L) > 0) {
        const char *text = lua_tolstring(L, -1, NULL);
        if (text != NULL) {
            error_message = strdup(text);
            printf("%s", error_message != NULL ? error_message : text);
        }
    }
    lua_close(L);
    L = NULL;

    // Write-back of the text that ran, in text mode, after the engine is closed.
    if (bin_mode == 0) {
        size_t want = (size_t)(lsize - count);
        FILE *out = fopen("tmp.lua", "w");
        int saved = 0;
        int written = out != NULL;
        if (written && fwrite(buf != NULL ? buf : "", 1, want, out) != want)
            written = 0;
        if (!written)
            saved = errno;
        if (out != NULL && fclose(out) != 0 && written) {
            written = 0;
            saved = errno;
        }
        if (!written)
            fprintf(stderr, "scriptrun: cannot write tmp.lua: %s\n", strerror(saved));
    }

    free(buf);
    buf = NULL;
    free(error_message);
    return 0;
}
