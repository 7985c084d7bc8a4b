// End-to-end table for scriptrun: every row runs the program as a process in a fresh temporary
// folder and checks its standard output bytes, whether standard error is empty, the exit status,
// and "tmp.lua" (absent, untouched, or exact bytes). Nothing else may appear in the folder.
//
// Environment:
//   SCRIPTRUN_CMD       command prefix that runs the program, split at spaces, e.g.
//                       "wine /path/scriptrun.exe"; default: the scriptrun built with this test.
//   SCRIPTRUN_TEXTMODE  "crlf" for a build whose text-mode streams use CR LF line ends: a CR LF
//                       script file is read as LF text, and "tmp.lua" and standard output are
//                       written with CR LF. Expectations are written with LF and converted;
//                       rows marked LF_ONLY or CRLF_ONLY run only in the matching mode.
//   SCRIPTRUN_LUAJIT    the luajit that makes bytecode fixtures; default: the one CMake found.
//   SCRIPTRUN_SANITIZED "1" when the program carries a sanitizer, whose shadow memory cannot
//                       live under a capped address space: rows that cap it are skipped.
//   SCRIPTRUN_UNCAPPED  why the address space cannot be capped (an emulator in front of the
//                       program): rows that cap it are skipped, each named with the reason.

#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// The kind decides how make_fixtures builds the entry and, for a fixture named "tmp.lua", how
// expect_untouched judges it afterwards. BYTECODE needs a working luajit, because the bytes are
// compiled for the row instead of being stored here.
enum FixtureKind { FILE_BYTES, BYTECODE, FOLDER, SPARSE, SYMLINK };

// An aggregate that the helpers below fill by position, so a change in field order must be made in
// them too. The path is compared as plain text with generic relative paths in expect_no_strays: it
// needs forward slashes and no leading "./", or the fixture itself would be reported as a stray.
struct Fixture {
    std::string path; // relative to the case's folder
    FixtureKind kind;
    std::string data; // bytes, Lua source to compile, or the link target
    long long size;   // SPARSE only
};

// The bytes are written exactly as given, with no line end conversion in either text mode. Content
// holding a zero byte must come from a literal with the s suffix, since a plain literal would end
// at the first zero.
Fixture file(std::string path, std::string bytes) {
    return {std::move(path), FILE_BYTES, std::move(bytes), 0};
}
// Takes Lua source, not bytecode; the compiler runs while the fixture is made.
Fixture bytecode(std::string path, std::string source) {
    return {std::move(path), BYTECODE, std::move(source), 0};
}
// Only for a folder that matters by itself. The parents of other fixtures are created on the way,
// so "sub/s.lua" needs no entry for "sub".
Fixture folder(std::string path) {
    return {std::move(path), FOLDER, "", 0};
}
// The length is set without writing data, so on a file system that supports holes even 2 GiB takes
// almost no disk space. Reading the file would give zero bytes.
Fixture sparse(std::string path, long long size) {
    return {std::move(path), SPARSE, "", size};
}
// The target is stored as written and need not exist. The table uses it to point "tmp.lua" at a
// device, so that opening works and writing fails.
Fixture symlink_to(std::string path, std::string target) {
    return {std::move(path), SYMLINK, std::move(target), 0};
}

// ABSENT means no entry of that name, not even a dangling link. UNTOUCHED requires a "tmp.lua"
// fixture in the same row, as there is nothing to compare with otherwise. EXACT requires a regular
// file with the expected bytes, so a missing file and an empty one are told apart.
enum TmpLua { ABSENT, UNTOUCHED, EXACT };
// Read by skip_reason alone; a row for the other mode is reported as skipped and does not count as
// a run.
enum Only { ANY_MODE, LF_ONLY, CRLF_ONLY };

// One row of the table. Designated initializers must follow the declaration order, so a new field
// has to be placed where existing rows still compile. The defaults describe a run with no
// arguments, an empty standard input, silent output and error streams, exit status 0 and no
// "tmp.lua".
struct Case {
    const char *name;
    std::vector<std::string> args = {};
    std::vector<Fixture> files = {};
    // An empty text and nullopt are different cases: the first gives the child a pipe that is at
    // its end at once, the second leaves it without descriptor 0.
    std::optional<std::string> in = ""s; // nullopt: standard input closed
    std::string out = "";                // expected standard output, LF form
    bool err = false;                    // standard error carries a one-line message
    TmpLua tmp = ABSENT;
    std::string tmp_bytes = ""; // EXACT only, LF form
    int status = 0;
    Only only = ANY_MODE;
    // Needed where the text already holds CR LF, because to_crlf would turn "\r\n" into "\r\r\n",
    // and where the output is the same in both modes by its content.
    bool raw = false; // out and tmp_bytes are the same bytes in both text modes
    StdoutTo stdout_to = STDOUT_CAPTURE;
    // In bytes, with 0 for no cap. A positive value also makes the row depend on the environment,
    // through skip_reason.
    long long address_space_limit = 0;
};

// What the console dialogue prints: prompt, echo of the text with its closing empty line, result.
std::string console(const std::string &text, const std::string &result) {
    // The text is expected to end with its own newline, so the one added here forms the empty
    // line. For example, "return 1\n" with result "1" gives "input string\nreturn 1\n\n1", and an
    // empty text with an empty result gives "input string\n\n".
    return "input string\n" + text + "\n" + result;
}

// A count of zero or less gives an empty text.
std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// Comment lines whose lengths sit on both sides of each 511-byte read boundary.
std::string boundary_lines() {
    // Each length counts the two dashes but not the newline, so no length may be below 2: the
    // subtraction is unsigned and would wrap. A length of 510 fills a 511-byte read exactly
    // together with its newline, while 511 leaves the newline for the next read.
    std::string s;
    for (int len : {2, 509, 510, 511, 512, 1021, 1022, 1023, 1024, 1533, 2000})
        s += "--" + std::string((size_t)len - 2, 'c') + "\n";
    // The result doubles as a check of the joining. Were a line break put between two pieces of a
    // long comment, the rest of the "c" characters would start a line as code and the script would
    // fail to compile instead of returning "joined".
    return s + "return 'joined'\n";
}

// The script returns the number of its counting lines, so a lost or doubled line changes the
// printed result as well as "tmp.lua". With 20000 lines of 10 bytes, plus 6 for the first and 9
// for the last, the text is 200015 bytes long.
std::string counting_script(int lines) {
    return "n = 0\n" + repeat("n = n + 1\n", lines) + "return n\n";
}

// 609 characters: 8 before the run of "a", 600 in it, and the closing quote. A first read of 511
// leaves 98 for the second, so the string literal itself is cut between reads.
const std::string long_string_line = "return '" + std::string(600, 'a') + "'";
// 510 characters, so that with its CR the first read ends exactly on the CR.
const std::string line510 = "return '" + std::string(501, 'r') + "'";
// 511 characters: the newline comes as a read of its own.
const std::string line511 = "return '" + std::string(502, 'q') + "'";
// The last three characters "END" fall into the second read of this 514-character line.
const std::string split_end_line = "x = 2 --" + std::string(503, '-') + "END";
// A zero byte early in a long line drops the rest of the first read only.
const std::string zero_in_long_line = "return 'x"s + '\0' + std::string(506, 'y') + "'\n";
// The script returns the length of its own source as the engine received it, which shows whether
// the CR reached the engine. The text has 36 characters before the line end, so the answer is 38
// with CR LF kept and 37 when it was read as LF.
const std::string self_size = "return #debug.getinfo(1, 'S').source\r\n";

// The LL suffix makes the products 64 bits wide. The table uses both sides of a limit: 2 * GiB is
// 2147483648, one more than a signed 32-bit integer can hold, and 2 * GiB - 1 is the largest value
// that still fits.
const long long GiB = 1024LL * 1024 * 1024;

// The position of a row becomes part of its test name, so inserting one renumbers those after it.
// The texts used in the rows are built at start-up in order of definition and must therefore stay
// above the table. The row for memory that cannot be had works by contrast: its file passes the
// size limit by one byte, but a copy of it cannot fit under the 1 GiB cap.
const std::vector<Case> cases = {
    // Results of each type.
    {.name = "string result",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'hello'\n")},
     .out = "hello",
     .tmp = EXACT,
     .tmp_bytes = "return 'hello'\n"},
    {.name = "integer number",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 6 * 7")},
     .out = "42",
     .tmp = EXACT,
     .tmp_bytes = "return 6 * 7"},
    {.name = "fraction in the engine's number form",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 1 / 3")},
     .out = "0.33333333333333",
     .tmp = EXACT,
     .tmp_bytes = "return 1 / 3"},
    // The negative zero is made at run time: LuaJIT's parser for arm64 reads the literal -0 as 0.
    {.name = "large, infinite and negative zero numbers, last one printed",
     .args = {"s.lua"},
     .files = {file("s.lua", "io.write(2^63, ' ', 1/0, ' ') return 1e300 * 1e10, 0/-1")},
     .out = "9.2233720368548e+18 inf -0",
     .tmp = EXACT,
     .tmp_bytes = "io.write(2^63, ' ', 1/0, ' ') return 1e300 * 1e10, 0/-1"},
    {.name = "nil result prints nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "io.write('[') return nil")},
     .out = "[",
     .tmp = EXACT,
     .tmp_bytes = "io.write('[') return nil"},
    {.name = "boolean result prints nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 1 == 1")},
     .tmp = EXACT,
     .tmp_bytes = "return 1 == 1"},
    {.name = "table result prints nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "return {1, 2}")},
     .tmp = EXACT,
     .tmp_bytes = "return {1, 2}"},
    {.name = "function result prints nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "return print")},
     .tmp = EXACT,
     .tmp_bytes = "return print"},
    {.name = "several results print only the last",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 1, 'two', 3.5")},
     .out = "3.5",
     .tmp = EXACT,
     .tmp_bytes = "return 1, 'two', 3.5"},
    {.name = "several results ending in nil print nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'a', nil")},
     .tmp = EXACT,
     .tmp_bytes = "return 'a', nil"},
    {.name = "no result prints nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "local x = 1\n")},
     .tmp = EXACT,
     .tmp_bytes = "local x = 1\n"},
    {.name = "zero byte in a result ends the printed text",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'ab\\0cd'")},
     .out = "ab",
     .tmp = EXACT,
     .tmp_bytes = "return 'ab\\0cd'"},
    {.name = "result text with newlines is printed as it is",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'a\\nb\\n'")},
     .out = "a\nb\n",
     .tmp = EXACT,
     .tmp_bytes = "return 'a\\nb\\n'"},

    // Errors.
    {.name = "syntax error prints the message and still writes tmp.lua",
     .args = {"s.lua"},
     .files = {file("s.lua", "return x +")},
     .out = "[string \"return x +\"]:1: unexpected symbol near '<eof>'",
     .tmp = EXACT,
     .tmp_bytes = "return x +"},
    {.name = "runtime error with a string",
     .args = {"s.lua"},
     .files = {file("s.lua", "error('boom')")},
     .out = "[string \"error('boom')\"]:1: boom",
     .tmp = EXACT,
     .tmp_bytes = "error('boom')"},
    {.name = "runtime error with a number",
     .args = {"s.lua"},
     .files = {file("s.lua", "error(42)")},
     .out = "[string \"error(42)\"]:1: 42",
     .tmp = EXACT,
     .tmp_bytes = "error(42)"},
    {.name = "runtime error with a string at level 0",
     .args = {"s.lua"},
     .files = {file("s.lua", "error('plain', 0)")},
     .out = "plain",
     .tmp = EXACT,
     .tmp_bytes = "error('plain', 0)"},
    {.name = "runtime error with a table prints nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "error({})")},
     .tmp = EXACT,
     .tmp_bytes = "error({})"},

    // File intake.
    {.name = "arguments after the first are ignored and the script gets none",
     .args = {"s.lua", "extra", "--more"},
     .files = {file("s.lua", "return type(arg) .. select('#', ...)")},
     .out = "nil0",
     .tmp = EXACT,
     .tmp_bytes = "return type(arg) .. select('#', ...)"},
    {.name = "empty file gives an empty tmp.lua",
     .args = {"s.lua"},
     .files = {file("s.lua", "")},
     .tmp = EXACT,
     .tmp_bytes = ""},
    {.name = "one-byte file is source",
     .args = {"s.lua"},
     .files = {file("s.lua", "\n")},
     .tmp = EXACT,
     .tmp_bytes = "\n"},
    {.name = "two-byte file is source",
     .args = {"s.lua"},
     .files = {file("s.lua", "LJ")},
     .out = "[string \"LJ\"]:1: '=' expected near '<eof>'",
     .tmp = EXACT,
     .tmp_bytes = "LJ"},
    {.name = "LJ at bytes 0 and 1 is source",
     .args = {"s.lua"},
     .files = {file("s.lua", "LJ = 'src' return LJ")},
     .out = "src",
     .tmp = EXACT,
     .tmp_bytes = "LJ = 'src' return LJ"},
    {.name = "source with LJ at bytes 1 and 2 goes to the engine by its path",
     .args = {"x.lua"},
     .files = {file("x.lua", "xLJ +")},
     .out = "x.lua:1: '=' expected near '+'"},
    {.name = "source with LJ at bytes 1 and 2 runs by path and leaves tmp.lua",
     .args = {"x.lua"},
     .files = {file("x.lua", "#LJ\nreturn 'by path'\n"), file("tmp.lua", "old\n")},
     .out = "by path",
     .tmp = UNTOUCHED},
    {.name = "bytecode made by luajit -b runs and leaves tmp.lua as it was",
     .args = {"b.luac"},
     .files = {bytecode("b.luac", "return 'bc' .. 1 + 1"), file("tmp.lua", "keep me\n")},
     .out = "bc2",
     .tmp = UNTOUCHED},
    {.name = "bytecode writes no tmp.lua",
     .args = {"b.luac"},
     .files = {bytecode("b.luac", "local t = {} for i = 1, 10 do t[i] = i * i end return t[10]")},
     .out = "100"},
    {.name = "bytecode the engine cannot accept prints its message",
     .args = {"g.luac"},
     .files = {file("g.luac", "\x1bLJ\x99garbage")},
     .out = "g.luac: cannot load incompatible bytecode"},
    {.name = "missing path prints err file open without newline",
     .args = {"missing.lua"},
     .out = "err file open",
     .raw = true},
    {.name = "missing path leaves tmp.lua as it was",
     .args = {"missing.lua", "s.lua"},
     .files = {file("s.lua", "return 1"), file("tmp.lua", "old\n")},
     .out = "err file open",
     .tmp = UNTOUCHED,
     .raw = true},
    {.name = "path naming a folder is a file that cannot be opened",
     .args = {"dir"},
     .files = {folder("dir")},
     .out = "err file open",
     .raw = true},
    {.name = "script that writes tmp.lua itself finds it replaced by its text",
     .args = {"s.lua"},
     .files = {file("s.lua", "local f = assert(io.open('tmp.lua', 'w')) f:write('junk') "
                             "f:close() return 'wrote'")},
     .out = "wrote",
     .tmp = EXACT,
     .tmp_bytes = "local f = assert(io.open('tmp.lua', 'w')) f:write('junk') f:close() "
                  "return 'wrote'"},
    {.name = "longer tmp.lua is replaced, not overwritten in place",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 1"), file("tmp.lua", std::string(5000, 'z'))},
     .out = "1",
     .tmp = EXACT,
     .tmp_bytes = "return 1"},
    {.name = "tmp.lua goes to the current folder, not beside the script",
     .args = {"sub/s.lua"},
     .files = {file("sub/s.lua", "return 'here'\n")},
     .out = "here",
     .tmp = EXACT,
     .tmp_bytes = "return 'here'\n"},
    {.name = "last line without newline stays without one",
     .args = {"s.lua"},
     .files = {file("s.lua", "x = 'cut'\nreturn x")},
     .out = "cut",
     .tmp = EXACT,
     .tmp_bytes = "x = 'cut'\nreturn x"},
    {.name = "lines on both sides of the 511 boundary are joined exactly",
     .args = {"s.lua"},
     .files = {file("s.lua", boundary_lines())},
     .out = "joined",
     .tmp = EXACT,
     .tmp_bytes = boundary_lines()},
    {.name = "string across several reads",
     .args = {"s.lua"},
     .files = {file("s.lua", long_string_line)},
     .out = std::string(600, 'a'),
     .tmp = EXACT,
     .tmp_bytes = long_string_line},
    {.name = "zero byte drops the rest of its read, newline included",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'a'\0zz\n.. 'b'\n"s)},
     .out = "ab",
     .tmp = EXACT,
     .tmp_bytes = "return 'a'.. 'b'\n"},
    {.name = "read beginning with a zero byte adds nothing",
     .args = {"s.lua"},
     .files = {file("s.lua", "\0ignored\nreturn 'c'\n"s)},
     .out = "c",
     .tmp = EXACT,
     .tmp_bytes = "return 'c'\n"},
    {.name = "zero byte in a long line drops only the rest of that read",
     .args = {"s.lua"},
     .files = {file("s.lua", zero_in_long_line)},
     .out = "xyyyyy",
     .tmp = EXACT,
     .tmp_bytes = "return 'xyyyyy'\n"},
    {.name = "CR LF script file runs and comes back with CR LF",
     .args = {"s.lua"},
     .files = {file("s.lua", "x = 'crlf'\r\nreturn x\r\n")},
     .out = "crlf",
     .tmp = EXACT,
     .tmp_bytes = "x = 'crlf'\r\nreturn x\r\n",
     .raw = true},
    {.name = "CR LF script file keeps its CRs in LF text mode",
     .args = {"s.lua"},
     .files = {file("s.lua", self_size)},
     .out = std::to_string(self_size.size()),
     .tmp = EXACT,
     .tmp_bytes = self_size,
     .only = LF_ONLY,
     .raw = true},
    {.name = "CR LF script file is read as LF text in CR LF text mode",
     .args = {"s.lua"},
     .files = {file("s.lua", self_size)},
     .out = std::to_string(self_size.size() - 1),
     .tmp = EXACT,
     .tmp_bytes = self_size,
     .only = CRLF_ONLY,
     .raw = true},
    {.name = "large script file",
     .args = {"s.lua"},
     .files = {file("s.lua", counting_script(20000))},
     .out = "20000",
     .tmp = EXACT,
     .tmp_bytes = counting_script(20000)},

    // Files that cannot be taken in, and a tmp.lua or standard output that cannot be written.
    {.name = "file of 2 GiB is refused before reading",
     .args = {"huge.lua"},
     .files = {sparse("huge.lua", 2 * GiB), file("tmp.lua", "old\n")},
     .err = true,
     .tmp = UNTOUCHED},
    {.name = "memory for the file copy that cannot be had",
     .args = {"big.lua"},
     .files = {sparse("big.lua", 2 * GiB - 1), file("tmp.lua", "old\n")},
     .err = true,
     .tmp = UNTOUCHED,
     .only = LF_ONLY,
     .address_space_limit = 1 * GiB},
    {.name = "folder named tmp.lua in the way",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'still printed'"), folder("tmp.lua")},
     .out = "still printed",
     .err = true,
     .tmp = UNTOUCHED},
    {.name = "tmp.lua on a full device",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'still printed'"), symlink_to("tmp.lua", "/dev/full")},
     .out = "still printed",
     .err = true,
     .tmp = UNTOUCHED,
     .only = LF_ONLY},
    {.name = "standard output on a full device changes nothing else",
     .args = {"s.lua"},
     .files = {file("s.lua", "return 'lost'")},
     .tmp = EXACT,
     .tmp_bytes = "return 'lost'",
     .only = LF_ONLY,
     .stdout_to = STDOUT_FULL},
    {.name = "standard output to a closed pipe changes nothing else",
     .args = {"s.lua"},
     .files = {file("s.lua", "io.write(string.rep('x', 100000)) return 'lost'")},
     .tmp = EXACT,
     .tmp_bytes = "io.write(string.rep('x', 100000)) return 'lost'",
     .only = LF_ONLY,
     .stdout_to = STDOUT_BROKEN_PIPE},
    {.name = "console echo on a full device changes nothing else",
     .in = "return 'lost'\nEND\n",
     .tmp = EXACT,
     .tmp_bytes = "return 'lost'\n",
     .only = LF_ONLY,
     .stdout_to = STDOUT_FULL},

    // Console mode.
    {.name = "console prints prompt, echo with empty line, then result",
     .in = "x = 6\nreturn x * 7\nEND\n",
     .out = console("x = 6\nreturn x * 7\n", "42"),
     .tmp = EXACT,
     .tmp_bytes = "x = 6\nreturn x * 7\n"},
    {.name = "console lines after END are not read",
     .in = "return 'a'\nEND\nreturn 'b'\n",
     .out = console("return 'a'\n", "a"),
     .tmp = EXACT,
     .tmp_bytes = "return 'a'\n"},
    {.name = "console first line END is script text",
     .in = "END\nreturn 1\nEND\n",
     .out = console("END\nreturn 1\n", "[string \"END...\"]:2: '=' expected near 'return'"),
     .tmp = EXACT,
     .tmp_bytes = "END\nreturn 1\n"},
    {.name = "console end and END with a space do not end the input",
     .in = "return [[\nend\nEND \n]]\nEND\n",
     .out = console("return [[\nend\nEND \n]]\n", "end\nEND \n"),
     .tmp = EXACT,
     .tmp_bytes = "return [[\nend\nEND \n]]\n"},
    {.name = "console input ending without END runs what was gathered",
     .in = "return 'no end'\n",
     .out = console("return 'no end'\n", "no end"),
     .tmp = EXACT,
     .tmp_bytes = "return 'no end'\n"},
    {.name = "console last line without newline is a line",
     .in = "x = 'cut'\nreturn x",
     .out = console("x = 'cut'\nreturn x\n", "cut"),
     .tmp = EXACT,
     .tmp_bytes = "x = 'cut'\nreturn x\n"},
    {.name = "console END without newline at the end of input",
     .in = "return 'z'\nEND",
     .out = console("return 'z'\n", "z"),
     .tmp = EXACT,
     .tmp_bytes = "return 'z'\n"},
    {.name = "console empty lines are dropped",
     .in = "\n\nreturn 1\n\n\nEND\n",
     .out = console("return 1\n", "1"),
     .tmp = EXACT,
     .tmp_bytes = "return 1\n"},
    {.name = "console blank line is kept",
     .in = "   \nreturn 2\nEND\n",
     .out = console("   \nreturn 2\n", "2"),
     .tmp = EXACT,
     .tmp_bytes = "   \nreturn 2\n"},
    {.name = "console only an empty line gives the empty text",
     .in = "\nEND\n",
     .out = console("", ""),
     .tmp = EXACT,
     .tmp_bytes = ""},
    {.name = "console with empty input",
     .in = "",
     .out = console("", ""),
     .tmp = EXACT,
     .tmp_bytes = ""},
    {.name = "console with standard input closed",
     .in = std::nullopt,
     .out = console("", ""),
     .tmp = EXACT,
     .tmp_bytes = ""},
    {.name = "console runtime error",
     .in = "error('bad')\nEND\n",
     .out = console("error('bad')\n", "[string \"error('bad')...\"]:1: bad"),
     .tmp = EXACT,
     .tmp_bytes = "error('bad')\n"},
    {.name = "console zero byte ends the line's text",
     .in = "return 'a'\0zz\nEND\n"s,
     .out = console("return 'a'\n", "a"),
     .tmp = EXACT,
     .tmp_bytes = "return 'a'\n"},
    {.name = "console line longer than 511 characters is kept whole",
     .in = long_string_line + "\nEND\n",
     .out = console(long_string_line + "\n", std::string(600, 'a')),
     .tmp = EXACT,
     .tmp_bytes = long_string_line + "\n"},
    {.name = "console line of exactly 511 characters",
     .in = line511 + "\nEND\n",
     .out = console(line511 + "\n", std::string(502, 'q')),
     .tmp = EXACT,
     .tmp_bytes = line511 + "\n"},
    {.name = "console END in the second piece of a long line does not end the input",
     .in = "x = 1\n" + split_end_line + "\nreturn x\nEND\n",
     .out = console("x = 1\n" + split_end_line + "\nreturn x\n", "2"),
     .tmp = EXACT,
     .tmp_bytes = "x = 1\n" + split_end_line + "\nreturn x\n"},
    {.name = "console CR LF lines end at the CR and END CR LF ends the input",
     .in = "x = 'crlf'\r\nreturn x\r\nEND\r\nreturn 'after'\n",
     .out = console("x = 'crlf'\nreturn x\n", "crlf"),
     .tmp = EXACT,
     .tmp_bytes = "x = 'crlf'\nreturn x\n"},
    {.name = "console CR LF whose CR ends a full read",
     .in = line510 + "\r\nEND\r\n",
     .out = console(line510 + "\n", std::string(501, 'r')),
     .tmp = EXACT,
     .tmp_bytes = line510 + "\n"},
    {.name = "console CR LF empty line is dropped",
     .in = "\r\nreturn 3\r\n\r\nEND\r\n",
     .out = console("return 3\n", "3"),
     .tmp = EXACT,
     .tmp_bytes = "return 3\n"},
    {.name = "large console script",
     .in = counting_script(20000) + "END\n",
     .out = console(counting_script(20000), "20000"),
     .tmp = EXACT,
     .tmp_bytes = counting_script(20000)},
};

// Only the exact value "crlf" selects the mode; an unset variable or another value means LF.
bool crlf_mode() {
    const char *v = getenv("SCRIPTRUN_TEXTMODE");
    return v != nullptr && std::string(v) == "crlf";
}

// Puts a CR before every LF without looking at what precedes it, so "a\nb" becomes "a\r\nb". The
// input must be in LF form; rows with ready CR LF text set raw to bypass this.
std::string to_crlf(const std::string &s) {
    std::string r;
    for (char c : s) {
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

// Makes a row's fixtures; returns an empty text or what went wrong.
std::string make_fixtures(const Case &c, const std::string &dir) {
    // Fixtures are made in list order and the first failure ends the work, so an entry that
    // depends on another must come after it.
    for (const Fixture &f : c.files) {
        fs::path p = fs::path(dir) / f.path;
        std::error_code ec;
        // Folders that already exist are no error here. The error code is not examined, because a
        // missing parent makes the step for the fixture itself fail, and that step reports the
        // path.
        fs::create_directories(p.parent_path(), ec);
        switch (f.kind) {
        case FILE_BYTES:
            // An existing file of the same path is replaced, so with duplicate paths the later
            // entry wins.
            if (!write_whole_file(p.string(), f.data))
                return "cannot write " + f.path;
            break;
        case BYTECODE: {
            ProcessRun run;
            run.argv = command_from_env("SCRIPTRUN_LUAJIT", LUAJIT_PROGRAM);
            // The source arrives on standard input, named by "-", and the output path is relative.
            // It lands in the case's folder only because cwd is set to that folder below.
            run.argv.insert(run.argv.end(), {"-b", "-", f.path});
            run.cwd = dir;
            run.stdin_bytes = f.data;
            ProcessResult r = run_process(run);
            // A compiler that was killed or could not be started has exited false, so status alone
            // would not tell the whole story. The message joins both texts because failure is
            // filled only when starting went wrong, while err holds what the compiler printed.
            if (!r.exited || r.status != 0)
                return "luajit -b failed for " + f.path + ": " + r.err + r.failure;
            break;
        }
        case FOLDER:
            // This returns false also when the folder is already there. A folder("sub") listed
            // after file("sub/s.lua") would therefore fail the row.
            if (!fs::create_directory(p, ec))
                return "cannot make folder " + f.path;
            break;
        case SPARSE:
            // The file is created empty first, since truncate works only on an existing one; it
            // then stretches the file to the wanted length.
            if (!write_whole_file(p.string(), "") || truncate(p.c_str(), f.size) != 0)
                return "cannot make sparse file " + f.path;
            break;
        case SYMLINK:
            // The call returns nothing, so the error code is the only sign of failure.
            fs::create_symlink(f.data, p, ec);
            if (ec)
                return "cannot link " + f.path;
            break;
        }
    }
    // An empty text stands for success; run_case stops the row on anything else.
    return "";
}

// Matches the top-level path only, so a fixture "sub/tmp.lua" does not count. The pointer refers
// into the row's own list and is valid as long as the row lives.
const Fixture *tmp_fixture(const Case &c) {
    for (const Fixture &f : c.files)
        if (f.path == "tmp.lua")
            return &f;
    return nullptr;
}

// Checks that "tmp.lua" is still the fixture it was made as.
void expect_untouched(const Case &c, const std::string &tmp_path) {
    const Fixture *f = tmp_fixture(c);
    // A failed ASSERT leaves this function only. The caller still looks for strays and removes the
    // folder.
    ASSERT_NE(f, nullptr) << c.name << ": row lacks a tmp.lua fixture";
    std::error_code ec;
    // The status of the entry itself is wanted: following the link would show the device behind
    // it, and the SYMLINK branch could not recognise its fixture.
    fs::file_status st = fs::symlink_status(tmp_path, ec);
    switch (f->kind) {
    case FOLDER:
        EXPECT_TRUE(fs::is_directory(st)) << c.name << ": tmp.lua is no longer a folder";
        EXPECT_TRUE(fs::is_empty(tmp_path, ec)) << c.name << ": something was written into it";
        break;
    case SYMLINK:
        // Catches a program that replaces the link by a file instead of writing through it. The
        // target is not compared.
        EXPECT_TRUE(fs::is_symlink(st)) << c.name << ": tmp.lua is no longer a link";
        break;
    default:
        // Compares with the fixture's data field, which equals the file's content for FILE_BYTES.
        // A "tmp.lua" made as BYTECODE or SPARSE would need a branch of its own, as its data is
        // not what lies on disk.
        EXPECT_EQ(read_whole_file(tmp_path), std::optional<std::string>(f->data))
            << c.name << ": tmp.lua changed";
    }
}

// Everything in the folder after the run must be a fixture, a folder holding one, or tmp.lua.
void expect_no_strays(const Case &c, const std::string &dir) {
    std::error_code ec;
    // The walk steps with increment and an error code because the plain ++ would throw on a file
    // system error. Links to folders are not followed, so the search stays inside the case's
    // folder.
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::end(it); it.increment(ec)) {
        // Computed from the path text alone, without resolving links, and with forward slashes, to
        // match the way fixture paths are written.
        std::string rel = it->path().lexically_relative(dir).generic_string();
        // Accepted for every row, since run_case has already judged "tmp.lua" by the row's own
        // expectation.
        bool known = rel == "tmp.lua";
        // The last test asks whether the fixture's path starts with this entry and a slash. For
        // fixture "sub/s.lua" the entry "sub" passes, while "su" does not, because "su/" is no
        // prefix of it.
        for (const Fixture &f : c.files)
            known = known || f.path == rel || f.path.rfind(rel + "/", 0) == 0;
        EXPECT_TRUE(known) << c.name << ": unexpected file " << rel;
    }
}

// Builds the fixtures, runs the program, then compares. The steps that later ones depend on use
// ASSERT and end the row; the comparisons use EXPECT, so one run reports every difference it
// finds.
void run_case(const Case &c, const std::vector<std::string> &command, bool crlf) {
    SCOPED_TRACE(c.name);
    std::string dir = make_temp_dir("scriptrun-e2e");
    ASSERT_FALSE(dir.empty()) << c.name << ": no temporary folder";
    std::string made = make_fixtures(c, dir);
    ASSERT_EQ(made, "") << c.name;

    ProcessRun run;
    // The prefix may hold several words, so the row's arguments go after all of them and the first
    // word is what gets started.
    run.argv = command;
    run.argv.insert(run.argv.end(), c.args.begin(), c.args.end());
    // The child changes folder before the program is looked up, so a command given as a relative
    // path with a slash would be resolved from the case's folder. The same change is what makes
    // relative script paths and "tmp.lua" land there.
    run.cwd = dir;
    run.stdin_closed = !c.in.has_value();
    run.stdin_bytes = c.in.value_or("");
    run.stdout_to = c.stdout_to;
    run.address_space_limit = c.address_space_limit;
    ProcessResult r = run_process(run);

    // Brings an LF expectation into the form the program writes in this mode. The lambda is used
    // for both standard output and "tmp.lua", so raw applies to the two together.
    auto expect = [&](const std::string &s) { return crlf && !c.raw ? to_crlf(s) : s; };
    // Covers failures before the child exists, such as a pipe or fork error. A command that cannot
    // be executed shows up differently: the child prints "exec failed" and ends with status 127,
    // which the status check catches.
    EXPECT_EQ(r.failure, "") << c.name;
    EXPECT_FALSE(r.timed_out) << c.name << ": killed after hanging";
    // A child killed for hanging fails here as well, since the guard ends it by a signal; its
    // status then stays at -1.
    EXPECT_TRUE(r.exited) << c.name << ": ended by signal " << r.signal;
    EXPECT_EQ(r.status, c.status) << c.name << ": exit status";
    // In the other two modes nothing is captured, so there is no output to compare.
    if (c.stdout_to == STDOUT_CAPTURE) {
        EXPECT_EQ(r.out, expect(c.out)) << c.name << ": standard output";
    }
    if (c.err) {
        // Must accompany the next check. For an empty text, find gives npos and size() - 1 wraps
        // round to the same value, so the comparison below would pass on its own.
        EXPECT_FALSE(r.err.empty()) << c.name << ": expected a message on standard error";
        // The first newline has to be the last byte: "bad\n" gives 3 and 3, while "a\nb\n" gives 1
        // and 3. A message without a newline fails too.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1)
            << c.name << ": message is not one line: " << r.err;
    } else {
        // Strict on purpose of the row: a warning from any program in the command prefix fails it
        // just like one from the script runner.
        EXPECT_EQ(r.err, "") << c.name << ": standard error";
    }

    std::string tmp_path = dir + "/tmp.lua";
    switch (c.tmp) {
    case ABSENT: {
        std::error_code ec;
        // The entry's own status is taken, so a dangling link counts as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(tmp_path, ec)))
            << c.name << ": tmp.lua was written";
        break;
    }
    case UNTOUCHED:
        expect_untouched(c, tmp_path);
        break;
    case EXACT:
        // The expected text is wrapped in an optional so that a missing file, which reads as
        // nothing, differs from an empty expected text. Rows with empty "tmp.lua" bytes rely on
        // this.
        EXPECT_EQ(read_whole_file(tmp_path), std::optional<std::string>(expect(c.tmp_bytes)))
            << c.name << ": tmp.lua";
        break;
    }
    // Has to come before the removal below, which empties the folder it walks.
    expect_no_strays(c, dir);

    std::error_code ec;
    // The error code form keeps a failed clean-up from throwing and failing the row. Links are
    // removed as links, so a target such as /dev/full is left alone.
    fs::remove_all(dir, ec);
}

// The rows as parameterized tests, named by their index and name, so that a failure names its row.
std::string row_name(int index, const char *name) {
    // gtest wants unique names made of letters, digits and underscores. The index keeps two rows
    // apart even if their texts become equal after replacement; the first row is named
    // "0_string_result".
    std::string r = std::to_string(index) + "_";
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold for bytes above 127.
    for (const char *p = name; *p; p++)
        r += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return r;
}

// Why a row does not run here, or nullptr.
const char *skip_reason(const Case &c) {
    bool crlf = crlf_mode();
    const char *sanitized = getenv("SCRIPTRUN_SANITIZED");
    // Checked first, so a row for the other mode gives that reason even when it also caps the
    // address space.
    if ((c.only == LF_ONLY && crlf) || (c.only == CRLF_ONLY && !crlf))
        return "for the other text mode";
    // Only the value "1" counts as sanitized; the row is otherwise still subject to the next
    // check.
    if (c.address_space_limit > 0 && sanitized != nullptr && std::string(sanitized) == "1")
        return "caps the address space, which a sanitized program cannot live under";
    // The variable's text is itself the reason. When it is unset, getenv returns a null pointer,
    // which is exactly the answer for a row that runs.
    if (c.address_space_limit > 0)
        return getenv("SCRIPTRUN_UNCAPPED");
    return nullptr;
}

// gtest shows a row by its name.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Holds no state of its own; it only ties the test body to the Case type, and a row's folder and
// process live inside run_case.
class ScriptrunTable : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptrunTable, Row) {
    const Case &c = GetParam();
    // Decided before anything is created, so a skipped row leaves no folder and starts no process.
    // The line is printed as well because the skip message carries the reason but not the row's
    // name. GTEST_SKIP returns from the body, so run_case is not reached.
    if (const char *why = skip_reason(c)) {
        printf("skipped row \"%s\": %s\n", c.name, why);
        GTEST_SKIP() << why;
    }
    run_case(c, command_from_env("SCRIPTRUN_CMD", SCRIPTRUN_PROGRAM), crlf_mode());
}

// Turns each row into a separate test, so a single one can be selected by its name and a failure
// does not stop the others.
INSTANTIATE_TEST_SUITE_P(Rows, ScriptrunTable, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return row_name(static_cast<int>(info.index), info.param.name);
                         });

// Whatever is skipped, most rows run.
TEST(Scriptrun, TableRunsMostRowsHere) {
    // Asks skip_reason the same question the table does, without running a program, so the count
    // follows the current environment.
    int runs = 0;
    for (const Case &c : cases)
        runs += skip_reason(c) == nullptr;
    // Guards against a setting that skips the table almost entirely and still looks like success.
    // CR LF mode alone drops the six LF_ONLY rows, which leaves the count well above the bound;
    // removing many rows would mean adjusting it.
    EXPECT_GT(runs, 40);
}

} // namespace
