// Faults and bad input for scriptrun: files it must refuse or cannot open, pipes, random bytes,
// broken bytecode, huge console lines, standard streams that are closed or full, a "tmp.lua"
// that cannot be written, and too little memory. Every row runs the program as a process in a
// fresh temporary folder; it must end with status 0, print exactly what is expected, put
// exactly one line on standard error where a message is due and nothing there otherwise, and
// leave "tmp.lua" either exactly the script text or as it was.
//
// Environment: SCRIPTRUN_CMD (command prefix, default the scriptrun built here),
// SCRIPTRUN_LUAJIT (the luajit that makes bytecode; when set, also the oracle for the load
// errors of that bytecode), SCRIPTRUN_SANITIZED ("1": the program carries a sanitizer, so rows
// that cap the address space are skipped), SCRIPTRUN_UNCAPPED (why the address space cannot be
// capped, as with an emulator in front of the program: those rows are skipped, each named with
// the reason).

#include "intake_model.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

enum Tmp {
    TMP_ABSENT, // no "tmp.lua" afterwards
    TMP_EXACT,  // a regular file holding exactly tmp_bytes
    TMP_FOLDER, // still an empty folder
    TMP_LINK,   // still the symbolic link it was
};

struct Expect {
    std::string out;      // standard output, exactly
    bool message = false; // one line on standard error; else standard error is empty
    Tmp tmp = TMP_ABSENT;
    std::string tmp_bytes;
};

struct Scene {
    std::string dir; // the case's folder, also the child's working folder
    ProcessRun run;  // argv already holds the command; add arguments
    Expect expect;
    std::vector<int> keep_fds; // descriptors the child inherits; closed after the run
};

struct Fault {
    const char *name;
    // Makes the fixtures and fills in the run and the expectation; returns what went wrong.
    std::function<std::string(Scene &)> prepare;
    bool caps_memory = false;  // skipped against a sanitized program
    bool unprivileged = false; // skipped as root, whom file modes do not stop
};

const long long GiB = 1024LL * 1024 * 1024;
const long long MiB = 1024LL * 1024;
const std::string old_tmp = "old tmp.lua\n";

std::string put(Scene &s, const std::string &name, const std::string &bytes) {
    fs::path p = fs::path(s.dir) / name;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return write_whole_file(p.string(), bytes) ? "" : "cannot write " + name;
}

// An old "tmp.lua" that the run must leave exactly as it was.
std::string keep_old_tmp(Scene &s) {
    s.expect.tmp = TMP_EXACT;
    s.expect.tmp_bytes = old_tmp;
    return put(s, "tmp.lua", old_tmp);
}

std::string sparse(Scene &s, const std::string &name, long long size) {
    std::string p = s.dir + "/" + name;
    if (!write_whole_file(p, "") || truncate(p.c_str(), size) != 0)
        return "cannot make a sparse file of " + std::to_string(size) + " bytes";
    return "";
}

// A source script in a file: the program prints what the engine gives for the gathered text
// (or, for a script with effects outside the engine, the given text) and leaves the gathered
// text in "tmp.lua".
std::string source_file(Scene &s, const std::string &bytes,
                        std::optional<std::string> printed = std::nullopt) {
    std::string made = put(s, "s.lua", bytes);
    std::string text = file_text_model(bytes);
    s.run.argv.push_back("s.lua");
    s.expect.out = printed ? *printed : engine_prints(text);
    s.expect.tmp = TMP_EXACT;
    s.expect.tmp_bytes = text;
    return made;
}

// Console input: the dialogue, with the gathered text in "tmp.lua".
void console_input(Scene &s, const std::string &input) {
    std::string text = console_text_model(input);
    s.run.stdin_bytes = input;
    s.expect.out = console_dialogue(text);
    s.expect.tmp = TMP_EXACT;
    s.expect.tmp_bytes = text;
}

std::string cannot_open(Scene &s, const std::string &path) {
    s.run.argv.push_back(path);
    s.expect.out = "err file open";
    return keep_old_tmp(s);
}

// A pipe holding the bytes, its writing end closed, passed as /dev/fd/N like "<(printf ...)".
std::string pipe_path(Scene &s, const std::string &bytes) {
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    bool written = write(fds[1], bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    close(fds[1]);
    s.keep_fds.push_back(fds[0]);
    if (!written)
        return "the pipe does not take the bytes at once";
    s.run.argv.push_back("/dev/fd/" + std::to_string(fds[0]));
    return "";
}

std::string random_bytes(uint64_t seed, size_t size) {
    std::mt19937_64 rng(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = (char)(rng() & 0xff);
    return bytes;
}

// Bytecode made by luajit -b, cut to its first `keep` bytes (negative: that many fewer). A chunk
// that lacks only its final zero byte makes the engine's bytecode reader look past the bytes it
// was given (an uninitialised read that memcheck shows, and that can crash), which no caller of
// luaL_loadfile can prevent; the cuts here stay clear of that engine fault.
std::string truncated_bytecode(Scene &s, long keep) {
    ProcessRun make;
    make.argv = command_from_env("SCRIPTRUN_LUAJIT", LUAJIT_PROGRAM);
    make.argv.insert(make.argv.end(), {"-b", "-", "full.luac"});
    make.cwd = s.dir;
    make.stdin_bytes = "local t = {} for i = 1, 9 do t[i] = ('x'):rep(i) end "
                       "return table.concat(t, ',') .. 'the end of a longer chunk'";
    ProcessResult r = run_process(make);
    std::optional<std::string> full = read_whole_file(s.dir + "/full.luac");
    if (!r.exited || r.status != 0 || !full)
        return "luajit -b failed: " + r.err + r.failure;
    size_t n = keep >= 0 ? (size_t)keep : full->size() - (size_t)-keep;
    std::string path = s.dir + "/b.luac";
    std::string made = put(s, "b.luac", full->substr(0, n));
    // The program is given the full path so that the engine names the chunk as the oracle does.
    // Where the bytecode comes from another luajit (a cross build's, run through the emulator),
    // that same engine is the oracle: LuaJIT builds of other word sizes refuse it differently.
    s.run.argv.push_back(path);
    if (getenv("SCRIPTRUN_LUAJIT") != nullptr) {
        ProcessRun ask;
        ask.argv = command_from_env("SCRIPTRUN_LUAJIT", LUAJIT_PROGRAM);
        ask.argv.insert(ask.argv.end(),
                        {"-e", "io.write(select(2, loadfile('" + path + "')) or '')"});
        ProcessResult said = run_process(ask);
        if (!said.exited || said.status != 0)
            return "luajit could not be asked about the truncated bytecode: " + said.err;
        s.expect.out = said.out;
    } else {
        s.expect.out = engine_prints("", path.c_str());
    }
    if (s.expect.out.empty())
        return "the oracle accepted truncated bytecode";
    std::string kept = keep_old_tmp(s);
    return made + kept;
}

const std::string five_mb(5 * MiB, 'm');
const std::string long_line = "s = '" + five_mb + "' return #s .. s:sub(1, 3)";

const std::vector<Fault> faults = {
    // Files too large for the signed 32-bit sizes: refused before any reading.
    {"script file of exactly 2 GiB",
     [](Scene &s) {
         s.run.argv.push_back("huge.lua");
         s.expect.message = true;
         return sparse(s, "huge.lua", 2 * GiB) + keep_old_tmp(s);
     }},
    {"script file of 4 GiB and 10 bytes, whose low 32 bits read 10",
     [](Scene &s) {
         s.run.argv.push_back("huge.lua");
         s.expect.message = true;
         return sparse(s, "huge.lua", 4 * GiB + 10) + keep_old_tmp(s);
     }},
    {"bytecode signature in a file of 3 GiB",
     [](Scene &s) {
         s.run.argv.push_back("huge.luac");
         s.expect.message = true;
         std::string made = put(s, "huge.luac", "\x1bLJ\x02");
         if (truncate((s.dir + "/huge.luac").c_str(), 3 * GiB) != 0)
             made += "cannot grow huge.luac";
         return made + keep_old_tmp(s);
     }},

    // Paths that name no readable file.
    {"folder as the path", [](Scene &s) { return cannot_open(s, "."); }},
    {"folder with a trailing slash",
     [](Scene &s) {
         fs::create_directory(s.dir + "/d");
         return cannot_open(s, "d/");
     }},
    {"missing file", [](Scene &s) { return cannot_open(s, "missing.lua"); }},
    {"empty path", [](Scene &s) { return cannot_open(s, ""); }},
    {"a file used as a folder",
     [](Scene &s) { return put(s, "f.lua", "return 1") + cannot_open(s, "f.lua/x.lua"); }},
    {"symbolic link loop",
     [](Scene &s) {
         std::error_code ec;
         fs::create_symlink("loop.lua", s.dir + "/loop.lua", ec);
         return (ec ? "cannot link"s : ""s) + cannot_open(s, "loop.lua");
     }},
    {"dangling symbolic link",
     [](Scene &s) {
         std::error_code ec;
         fs::create_symlink("gone/x.lua", s.dir + "/l.lua", ec);
         return (ec ? "cannot link"s : ""s) + cannot_open(s, "l.lua");
     }},
    {"path too long for the system",
     [](Scene &s) { return cannot_open(s, std::string(5000, 'p')); }},
    {"file without read permission",
     [](Scene &s) {
         std::string made = put(s, "s.lua", "return 1");
         chmod((s.dir + "/s.lua").c_str(), 0);
         return made + cannot_open(s, "s.lua");
     },
     false, true},

    // A pipe as the path: its size reads as 0, so it is source text read line by line.
    {"pipe as the path",
     [](Scene &s) {
         s.expect.out = "1";
         s.expect.tmp = TMP_EXACT;
         s.expect.tmp_bytes = "return 1";
         return pipe_path(s, "return 1");
     }},
    {"pipe with CR LF lines and a line over 511 characters",
     [](Scene &s) {
         std::string bytes = "x = 'crlf'\r\n-- " + std::string(700, 'c') + "\nreturn x .. 2\r\n";
         s.expect.out = "crlf2";
         s.expect.tmp = TMP_EXACT;
         s.expect.tmp_bytes = bytes;
         return pipe_path(s, bytes);
     }},
    {"empty pipe as the path",
     [](Scene &s) {
         s.expect.tmp = TMP_EXACT;
         return pipe_path(s, "");
     }},

    // Bytes that are no script.
    {"file of random bytes", [](Scene &s) { return source_file(s, "x" + random_bytes(1, 4096)); }},
    {"file of random bytes with long lines",
     [](Scene &s) {
         std::string bytes = random_bytes(2, 70000);
         for (char &c : bytes)
             c = c == '\n' ? ' ' : c;
         bytes[1] = 'x';
         return source_file(s, bytes);
     }},
    {"file of random bytes with the bytecode signature",
     [](Scene &s) {
         std::string bytes = random_bytes(3, 2000);
         bytes[1] = 'L';
         bytes[2] = 'J';
         std::string made = put(s, "r.luac", bytes);
         std::string path = s.dir + "/r.luac";
         s.run.argv.push_back(path);
         s.expect.out = engine_prints("", path.c_str());
         return made + keep_old_tmp(s);
     }},
    {"bytecode cut after its signature", [](Scene &s) { return truncated_bytecode(s, 3); }},
    {"bytecode cut after its header", [](Scene &s) { return truncated_bytecode(s, 5); }},
    {"bytecode cut in the middle", [](Scene &s) { return truncated_bytecode(s, 40); }},
    {"bytecode without its last two bytes", [](Scene &s) { return truncated_bytecode(s, -2); }},

    // Huge lines.
    {"5 MB console line",
     [](Scene &s) {
         console_input(s, long_line + "\nEND\n");
         return ""s;
     }},
    {"5 MB console line with CR LF and no END",
     [](Scene &s) {
         console_input(s, "-- " + five_mb + "\r\n" + long_line + "\r\n");
         return ""s;
     }},
    {"5 MB line in a script file", [](Scene &s) { return source_file(s, long_line + "\n"); }},

    // Standard input closed, or at its end at once.
    {"console with standard input closed",
     [](Scene &s) {
         s.run.stdin_closed = true;
         s.expect.out = "input string\n\n";
         s.expect.tmp = TMP_EXACT;
         return ""s;
     }},
    {"console with standard input at its end at once",
     [](Scene &s) {
         s.expect.out = "input string\n\n";
         s.expect.tmp = TMP_EXACT;
         return ""s;
     }},
    {"file mode with standard input closed",
     [](Scene &s) {
         s.run.stdin_closed = true;
         return source_file(s, "return io.read('*l') == nil and 'no input'\n", "no input");
     }},

    // Standard output on a full device: nothing else changes.
    {"file mode with standard output on /dev/full",
     [](Scene &s) {
         s.run.stdout_to = STDOUT_FULL;
         return source_file(s, "io.write(('x'):rep(100000)) return 'lost'\n", "");
     }},
    {"console with standard output on /dev/full",
     [](Scene &s) {
         s.run.stdout_to = STDOUT_FULL;
         console_input(s, "return ('y'):rep(10000)\nEND\n");
         return ""s;
     }},
    {"syntax error with standard output on /dev/full",
     [](Scene &s) {
         s.run.stdout_to = STDOUT_FULL;
         return source_file(s, "return +\n");
     }},
    {"err file open with standard output on /dev/full",
     [](Scene &s) {
         s.run.stdout_to = STDOUT_FULL;
         return cannot_open(s, "missing.lua");
     }},

    // "tmp.lua" that cannot be written: the result is printed all the same.
    {"folder named tmp.lua in file mode",
     [](Scene &s) {
         s.run.argv.push_back("s.lua");
         s.expect = {"kept", true, TMP_FOLDER, ""};
         fs::create_directory(s.dir + "/tmp.lua");
         return put(s, "s.lua", "return 'kept'");
     }},
    {"folder named tmp.lua in console mode",
     [](Scene &s) {
         s.expect = {console_dialogue("return 'kept'\n"), true, TMP_FOLDER, ""};
         s.run.stdin_bytes = "return 'kept'\nEND\n";
         fs::create_directory(s.dir + "/tmp.lua");
         return ""s;
     }},
    {"tmp.lua a link into a missing folder",
     [](Scene &s) {
         s.run.argv.push_back("s.lua");
         s.expect = {"kept", true, TMP_LINK, ""};
         std::error_code ec;
         fs::create_symlink("gone/tmp.lua", s.dir + "/tmp.lua", ec);
         return put(s, "s.lua", "return 'kept'") + (ec ? "cannot link" : "");
     }},
    {"read-only tmp.lua",
     [](Scene &s) {
         s.run.argv.push_back("s.lua");
         std::string made = put(s, "s.lua", "return 'kept'") + keep_old_tmp(s);
         s.expect.out = "kept";
         s.expect.message = true;
         chmod((s.dir + "/tmp.lua").c_str(), 0444);
         return made;
     },
     false, true},

    // Too little memory: a one-line message, nothing run, "tmp.lua" as it was. The first row
    // shows that the same cap leaves room for an ordinary run.
    {"ordinary run under the memory cap",
     [](Scene &s) {
         s.run.address_space_limit = 64 * MiB;
         return source_file(s, "return ('ok'):rep(3)");
     },
     true},
    {"file copy that does not fit the memory cap",
     [](Scene &s) {
         s.run.address_space_limit = 64 * MiB;
         s.run.argv.push_back("big.lua");
         s.expect.message = true;
         return sparse(s, "big.lua", 1 * GiB) + keep_old_tmp(s);
     },
     true},
    {"console text that does not fit the memory cap",
     [](Scene &s) {
         s.run.address_space_limit = 64 * MiB;
         s.run.stdin_bytes = std::string(200 * MiB, 'z') + "\nEND\n";
         s.expect.out = "input string\n";
         s.expect.message = true;
         return keep_old_tmp(s);
     },
     true},
    {"engine that runs out of memory loading the text",
     [](Scene &s) {
         // Room for the intake but not for the engine's load: its own protected error.
         s.run.address_space_limit = 20 * MiB;
         return source_file(s, long_line + "\n", "not enough memory");
     },
     true},
};

void check_tmp(const Fault &f, const Scene &s) {
    std::string path = s.dir + "/tmp.lua";
    std::error_code ec;
    fs::file_status st = fs::symlink_status(path, ec);
    switch (s.expect.tmp) {
    case TMP_ABSENT:
        EXPECT_FALSE(fs::exists(st)) << f.name << ": tmp.lua was written";
        break;
    case TMP_EXACT: {
        std::optional<std::string> got = read_whole_file(path);
        ASSERT_TRUE(got.has_value()) << f.name << ": no tmp.lua";
        EXPECT_TRUE(*got == s.expect.tmp_bytes) << f.name << ": tmp.lua holds " << shown(*got)
                                                << "\nexpected " << shown(s.expect.tmp_bytes);
        break;
    }
    case TMP_FOLDER:
        EXPECT_TRUE(fs::is_directory(st) && fs::is_empty(path, ec))
            << f.name << ": tmp.lua is no longer an empty folder";
        break;
    case TMP_LINK:
        EXPECT_TRUE(fs::is_symlink(st) && !fs::exists(path, ec))
            << f.name << ": tmp.lua is no longer a dangling link";
        break;
    }
}

// The rows as parameterized tests, named by their index and name, so that a failure names its row.
std::string row_name(int index, const char *name) {
    std::string r = std::to_string(index) + "_";
    for (const char *p = name; *p; p++)
        r += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return r;
}

// Why a row does not run here, or nullptr.
const char *skip_reason(const Fault &f) {
    const char *sanitized = getenv("SCRIPTRUN_SANITIZED");
    if (f.caps_memory && sanitized != nullptr && std::string(sanitized) == "1")
        return "caps the address space, which a sanitized program cannot live under";
    if (f.unprivileged && geteuid() == 0)
        return "relies on file modes, which do not stop root";
    if (f.caps_memory)
        return getenv("SCRIPTRUN_UNCAPPED");
    return nullptr;
}

// gtest shows a row by its name.
void PrintTo(const Fault &f, std::ostream *os) {
    *os << f.name;
}

class ScriptrunFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ScriptrunFaults, Row) {
    const Fault &f = GetParam();
    if (const char *why = skip_reason(f)) {
        printf("skipped row \"%s\": %s\n", f.name, why);
        GTEST_SKIP() << why;
    }
    Scene s;
    s.dir = make_temp_dir("scriptrun-fault");
    ASSERT_FALSE(s.dir.empty());
    s.run.argv = command_from_env("SCRIPTRUN_CMD", SCRIPTRUN_PROGRAM);
    s.run.cwd = s.dir;
    std::string made = f.prepare(s);
    ASSERT_EQ(made, "") << f.name;

    ProcessResult r = run_process(s.run);
    for (int fd : s.keep_fds)
        close(fd);

    EXPECT_EQ(r.failure, "") << f.name;
    EXPECT_FALSE(r.timed_out) << f.name << ": killed after hanging";
    EXPECT_TRUE(r.exited) << f.name << ": ended by signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.status, 0) << f.name << ": exit status\n" << r.err;
    if (s.run.stdout_to == STDOUT_CAPTURE) {
        EXPECT_TRUE(r.out == s.expect.out) << f.name << ": standard output " << shown(r.out)
                                           << "\nexpected " << shown(s.expect.out);
    }
    if (s.expect.message) {
        EXPECT_TRUE(!r.err.empty() && r.err.find('\n') == r.err.size() - 1)
            << f.name << ": expected one line on standard error, got " << shown(r.err);
    } else {
        EXPECT_EQ(r.err, "") << f.name << ": standard error";
    }
    check_tmp(f, s);

    std::error_code ec;
    fs::permissions(s.dir + "/tmp.lua", fs::perms::owner_all, ec);
    fs::remove_all(s.dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScriptrunFaults, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<Fault> &info) {
                             return row_name(static_cast<int>(info.index), info.param.name);
                         });

// Whatever is skipped, most rows run.
TEST(ScriptrunFaultsTable, RunsMostRowsHere) {
    int runs = 0;
    for (const Fault &f : faults)
        runs += skip_reason(f) == nullptr;
    EXPECT_GE(runs, 30);
}

} // namespace
