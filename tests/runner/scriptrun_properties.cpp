// Generated scripts for scriptrun, from a seeded generator: script files and console inputs
// built from harmless lines (comments, assignments, blank lines and lines of spaces, lines just
// under, at and over the 511-byte read size, zero bytes, CR LF ends, "END" look-alikes). For
// each, the echo and "tmp.lua" must equal the model of the gathering, and the printed result
// must be what the engine itself gives for the gathered text. Shards run as separate tests.
//
// Environment: SCRIPTRUN_CMD (command prefix, default the scriptrun built here),
// SCRIPTRUN_CASES (cases per shard, default 400).

#include "intake_model.h"
#include "process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Gen {
    std::mt19937_64 rng;
    explicit Gen(uint64_t seed) : rng(seed) {}
    int below(int n) {
        return (int)(rng() % (uint64_t)n);
    }
    bool chance(int percent) {
        return below(100) < percent;
    }
};

std::string var(Gen &g, char kind) {
    return std::string(1, kind) + std::to_string(g.below(4));
}

// A line of exactly `len` bytes, a comment or a string assignment.
std::string sized_line(Gen &g, int len) {
    if (g.chance(50))
        return "--" + std::string((size_t)len - 2, 'c');
    std::string head = var(g, 's') + " = '";
    return head + std::string((size_t)len - head.size() - 1, 'a') + "'";
}

std::string harmless_line(Gen &g) {
    static const int sizes[] = {509, 510, 511, 512, 513, 1021, 1022, 1023, 1024, 1535};
    static const char *look_alikes[] = {"end",   "END ",  " END", "ENDx", "End",
                                        "END\t", "--END", "EN",   "END"};
    switch (g.below(9)) {
    case 0:
        return "-- note " + std::to_string(g.below(1000));
    case 1:
        return var(g, 'v') + " = " + std::to_string(g.below(100000) - 50000);
    case 2: {
        std::string v = var(g, 'v');
        return v + " = (" + v + " or 0) + " + std::to_string(g.below(10));
    }
    case 3:
        return var(g, 's') + " = 'w" + std::to_string(g.below(100)) + "'";
    case 4:
        return "";
    case 5:
        return std::string((size_t)1 + g.below(8), ' ');
    case 6:
        return sized_line(g, sizes[g.below(10)]);
    case 7: {
        // A zero byte somewhere in an ordinary or a long line.
        std::string line = g.chance(50) ? "-- zero " + std::string(20, 'z') : sized_line(g, 600);
        line.insert((size_t)g.below((int)line.size() + 1), 1, '\0');
        return line;
    }
    default:
        // Look-alikes of the closing line, inside a long comment so that the text stays valid.
        return "--[[\n" + std::string(look_alikes[g.below(9)]) + "\n]]";
    }
}

std::string result_line(Gen &g) {
    switch (g.below(5)) {
    case 0:
        return "return " + var(g, 'v');
    case 1:
        return "return " + var(g, 's') + ", " + var(g, 'v');
    case 2:
        return "return #(" + var(g, 's') + " or '')";
    case 3:
        return "return tostring(" + var(g, 'v') + ") .. ':' .. tostring(" + var(g, 's') + ")";
    default:
        return "error(" + var(g, 's') + " or 'none')";
    }
}

// A script of harmless lines; the line ends are LF, CR LF or a mix, and the last line may lack
// one.
std::string script(Gen &g) {
    int style = g.below(3); // 0: LF, 1: CR LF, 2: mixed
    std::vector<std::string> lines;
    int n = g.below(12);
    for (int i = 0; i < n; i++)
        lines.push_back(harmless_line(g));
    if (g.chance(75))
        lines.push_back(result_line(g));
    std::string text;
    for (size_t i = 0; i < lines.size(); i++) {
        text += lines[i];
        bool last = i + 1 == lines.size();
        if (last && g.chance(20))
            break;
        bool crlf = style == 1 || (style == 2 && g.chance(50));
        text += crlf ? "\r\n" : "\n";
    }
    return text;
}

int cases_per_shard() {
    const char *v = getenv("SCRIPTRUN_CASES");
    int n = v != nullptr ? atoi(v) : 0;
    return n > 0 ? n : 400;
}

class ScriptrunProperties : public ::testing::TestWithParam<int> {};

TEST_P(ScriptrunProperties, GatheringAndResultMatchTheModel) {
    const std::vector<std::string> command = command_from_env("SCRIPTRUN_CMD", SCRIPTRUN_PROGRAM);
    const uint64_t seed = 0x5eed0000u + (uint64_t)GetParam();
    Gen g(seed);
    std::string dir = make_temp_dir("scriptrun-prop");
    ASSERT_FALSE(dir.empty());
    const std::string tmp_path = dir + "/tmp.lua";
    int failures = 0, checked = 0;
    const int cases = cases_per_shard();

    for (int i = 0; i < cases && failures < 5; i++) {
        bool console = g.chance(50);
        std::string input = script(g);
        if (console && g.chance(5))
            input = "END\n" + input; // a first line "END" is script text
        if (console && g.chance(80))
            input += g.chance(50) ? "END\n" : "END\r\n";
        std::string text = console ? console_text_model(input) : file_text_model(input);
        std::string expected = console ? console_dialogue(text) : engine_prints(text);

        std::error_code ec;
        fs::remove(tmp_path, ec);
        ProcessRun run;
        run.argv = command;
        run.cwd = dir;
        if (console) {
            run.stdin_bytes = input;
        } else {
            ASSERT_TRUE(write_whole_file(dir + "/p.lua", input));
            run.argv.push_back("p.lua");
        }
        ProcessResult r = run_process(run);
        std::optional<std::string> tmp = read_whole_file(tmp_path);

        bool ok = r.failure.empty() && r.exited && r.status == 0 && r.err.empty() &&
                  r.out == expected && tmp && *tmp == text;
        checked++;
        if (!ok) {
            failures++;
            ADD_FAILURE() << "seed " << seed << " case " << i << (console ? " console" : " file")
                          << "\ninput:    " << shown(input) << "\nstdout:   " << shown(r.out)
                          << "\nexpected: " << shown(expected)
                          << "\ntmp.lua:  " << (tmp ? shown(*tmp) : "(none)")
                          << "\nmodel:    " << shown(text) << "\nstderr:   " << shown(r.err)
                          << "\nstatus " << r.status << " signal " << r.signal << r.failure;
        }
    }
    EXPECT_EQ(checked, cases);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Shards, ScriptrunProperties, ::testing::Range(0, 8));

} // namespace
