// scriptrun beside the luajit interpreter on the same scripts, timed as whole processes: a
// generated source of 400,000 lines (about 18 MB) named on the command line, a 5 MB script typed
// at the console as one line, and startup on an empty script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::string dir;

void write_file(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

// Lines of about 45 bytes that the engine must lex, parse and run; few distinct constants, so
// that no limit of one function is reached.
std::string large_script() {
    std::string s = "local a, b = 0, 0\n";
    char line[96];
    for (int i = 1; i < 400000; i++) {
        std::snprintf(line, sizeof line, "a = a + (b * 3 + 7) %% 11 b = b + 1 -- %07d\n", i);
        s += line;
    }
    s += "return a + b\n";
    return s;
}

// One line of about 5 MB: statements separated by spaces, the result at its end.
std::string long_line() {
    std::string s = "local a = 0";
    while (s.size() < 5u * 1024 * 1024) {
        s += " a = a + 1";
    }
    s += " return a";
    return s;
}

void set_up() {
    char pattern[] = "/tmp/scriptrun-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    dir = pattern;
    write_file(dir + "/large.lua", large_script());
    std::string line = long_line();
    write_file(dir + "/line.lua", line + "\n");
    write_file(dir + "/line.console", line + "\nEND\n");
    write_file(dir + "/empty.lua", "");
    // scriptrun leaves tmp.lua in its current directory: keep it in the scratch folder.
    if (chdir(dir.c_str()) != 0) {
        std::perror("chdir");
        std::exit(1);
    }
}

void tear_down() {
    for (const char *name : {"large.lua", "line.lua", "line.console", "empty.lua", "tmp.lua"}) {
        std::remove((dir + "/" + name).c_str());
    }
    rmdir(dir.c_str());
}

// Runs one process to its end, standard input from `input` (or nothing), output discarded.
void run(const char *program, const char *arg, const char *input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input ? input : "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program), const_cast<char *>(arg), nullptr};
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s did not run to a clean end\n", program, arg ? arg : "");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Each whole-process run, scriptrun beside luajit on the same script: program, argument, and
// the file fed to standard input (or none).
struct whole_run {
    const char *name;
    const char *program;
    const char *arg;
    const char *input;
    double min_time;
};

const whole_run runs[] = {
    {"BM_scriptrun_large", SCRIPTRUN_PATH, "large.lua", nullptr, 1.0},
    {"BM_luajit_large", LUAJIT_PATH, "large.lua", nullptr, 1.0},
    {"BM_scriptrun_console_line", SCRIPTRUN_PATH, nullptr, "line.console", 1.0},
    {"BM_luajit_console_line", LUAJIT_PATH, "-", "line.lua", 1.0},
    {"BM_scriptrun_startup", SCRIPTRUN_PATH, "empty.lua", nullptr, 0.5},
    {"BM_luajit_startup", LUAJIT_PATH, "empty.lua", nullptr, 0.5},
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    set_up();
    for (const whole_run &r : runs) {
        benchmark::RegisterBenchmark(r.name,
                                     [r](benchmark::State &state) {
                                         for (auto _ : state) {
                                             run(r.program, r.arg, r.input);
                                         }
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(r.min_time)
            ->Repetitions(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tear_down();
    return 0;
}
