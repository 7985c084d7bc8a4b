// Runs a program as a child process for end-to-end tests: arguments, working folder, standard
// input fed as bytes or closed, standard output captured or sent to a failing device, standard
// error captured, exit status, and a guard that kills a child which hangs. Also the small file
// helpers the tests share: a fresh temporary folder, reading a whole file, a command from the
// environment.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// Where the child's standard output goes.
enum StdoutTo {
    STDOUT_CAPTURE,     // a pipe read into ProcessResult.out
    STDOUT_FULL,        // /dev/full: every write fails with "no space left"
    STDOUT_BROKEN_PIPE, // a pipe whose reading end is already closed
};

struct ProcessRun {
    std::vector<std::string> argv; // argv[0] is looked up in PATH when it has no slash
    std::string cwd;               // empty: the test's own working folder
    bool stdin_closed = false;     // descriptor 0 closed in the child; else stdin_bytes fed
    std::string stdin_bytes;       // written to a pipe that is closed after the last byte
    StdoutTo stdout_to = STDOUT_CAPTURE;
    long long address_space_limit = 0; // RLIMIT_AS in bytes for the child; 0: none
    int timeout_seconds = 120;         // a child still running then is killed
};

struct ProcessResult {
    std::string out;        // captured standard output (STDOUT_CAPTURE only)
    std::string err;        // captured standard error
    bool exited = false;    // ended through exit, not a signal
    int status = -1;        // exit status when exited
    int signal = 0;         // the signal that ended it otherwise
    bool timed_out = false; // killed by the guard
    std::string failure;    // set when the child could not be started at all
};

// Splits a command prefix such as "wine /path/scriptrun.exe" at spaces; falls back when the
// variable is unset or empty.
inline std::vector<std::string> command_from_env(const char *var, const std::string &fallback) {
    const char *v = getenv(var);
    std::string s = v != nullptr && *v != '\0' ? v : fallback;
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// A fresh empty folder under the system's temporary folder.
inline std::string make_temp_dir(const char *prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return std::string();
    return std::string(name.data());
}

// The bytes of a regular file, or nothing when it is missing or not a regular file.
inline std::optional<std::string> read_whole_file(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string data;
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(chunk, (size_t)n);
    }
    close(fd);
    return data;
}

// Writes bytes to a new file (replacing an old one); false on any failure.
inline bool write_whole_file(const std::string &path, const std::string &data) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    return close(fd) == 0 && done == data.size();
}

inline double process_clock_now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// Starts the child, feeds its input while draining its output (so neither side can block the
// other), then waits for it.
inline ProcessResult run_process(const ProcessRun &run) {
    ProcessResult res;
    if (run.argv.empty()) {
        res.failure = "empty command";
        return res;
    }
    // A child that stops reading must not kill the test through SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    if ((!run.stdin_closed && pipe2(in_pipe, O_CLOEXEC) != 0) ||
        (run.stdout_to != STDOUT_FULL && pipe2(out_pipe, O_CLOEXEC) != 0) ||
        pipe2(err_pipe, O_CLOEXEC) != 0) {
        res.failure = std::string("pipe: ") + strerror(errno);
        return res;
    }
    if (run.stdout_to == STDOUT_BROKEN_PIPE) {
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }

    std::vector<char *> args;
    for (const std::string &a : run.argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        res.failure = std::string("fork: ") + strerror(errno);
        return res;
    }
    if (pid == 0) {
        // Child: only async-signal-safe calls from here to exec.
        if (run.stdin_closed)
            close(0);
        else
            dup2(in_pipe[0], 0);
        if (run.stdout_to == STDOUT_FULL) {
            int full = open("/dev/full", O_WRONLY);
            if (full < 0 || dup2(full, 1) < 0)
                _exit(126);
        } else {
            dup2(out_pipe[1], 1);
        }
        dup2(err_pipe[1], 2);
        if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0)
            _exit(126);
        if (run.address_space_limit > 0) {
            struct rlimit lim;
            lim.rlim_cur = lim.rlim_max = (rlim_t)run.address_space_limit;
            if (setrlimit(RLIMIT_AS, &lim) != 0)
                _exit(126);
        }
        signal(SIGPIPE, SIG_DFL);
        execvp(args[0], args.data());
        const char msg[] = "exec failed\n";
        ssize_t ignored = write(2, msg, sizeof msg - 1);
        (void)ignored;
        _exit(127);
    }

    // Parent: keep only our ends.
    if (!run.stdin_closed)
        close(in_pipe[0]);
    if (run.stdout_to != STDOUT_FULL)
        close(out_pipe[1]);
    close(err_pipe[1]);
    int in_fd = run.stdin_closed ? -1 : in_pipe[1];
    int out_fd = run.stdout_to == STDOUT_CAPTURE ? out_pipe[0] : -1;
    int err_fd = err_pipe[0];
    size_t fed = 0;
    if (in_fd >= 0 && run.stdin_bytes.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    if (in_fd >= 0)
        fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);

    double deadline = process_clock_now() + run.timeout_seconds;
    while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
        struct pollfd fds[3];
        int nfds = 0;
        int idx_in = -1, idx_out = -1, idx_err = -1;
        if (in_fd >= 0) {
            idx_in = nfds;
            fds[nfds++] = {in_fd, POLLOUT, 0};
        }
        if (out_fd >= 0) {
            idx_out = nfds;
            fds[nfds++] = {out_fd, POLLIN, 0};
        }
        if (err_fd >= 0) {
            idx_err = nfds;
            fds[nfds++] = {err_fd, POLLIN, 0};
        }
        int wait_ms = (int)((deadline - process_clock_now()) * 1000);
        if (wait_ms <= 0) {
            res.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        int r = poll(fds, (nfds_t)nfds, wait_ms);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break;
        if (idx_in >= 0 && fds[idx_in].revents != 0) {
            ssize_t n = write(in_fd, run.stdin_bytes.data() + fed, run.stdin_bytes.size() - fed);
            if (n > 0)
                fed += (size_t)n;
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == run.stdin_bytes.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        int *readers[2] = {&out_fd, &err_fd};
        std::string *sinks[2] = {&res.out, &res.err};
        int idxs[2] = {idx_out, idx_err};
        for (int k = 0; k < 2; k++) {
            if (idxs[k] < 0 || fds[idxs[k]].revents == 0)
                continue;
            char chunk[65536];
            ssize_t n = read(*readers[k], chunk, sizeof chunk);
            if (n > 0) {
                sinks[k]->append(chunk, (size_t)n);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(*readers[k]);
                *readers[k] = -1;
            }
        }
    }
    for (int fd : {in_fd, out_fd, err_fd})
        if (fd >= 0)
            close(fd);

    // The child may outlive its pipes (a grandchild holding them, or a hang after closing).
    int wstatus = 0;
    for (;;) {
        pid_t w = waitpid(pid, &wstatus, res.timed_out ? 0 : WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR))
            break;
        if (w == 0 && process_clock_now() > deadline) {
            res.timed_out = true;
            kill(pid, SIGKILL);
        } else if (w == 0) {
            usleep(1000);
        }
    }
    if (WIFEXITED(wstatus)) {
        res.exited = true;
        res.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        res.signal = WTERMSIG(wstatus);
    }
    return res;
}
