/*
 * Starts programs from an argument list through fork and execvpe, or through posix_spawn, never
 * through a shell. Prepare copies the arguments and our environment into null-terminated pointer
 * arrays before fork, with extra entries replacing same-named ones, so the child only calls
 * async-signal-safe functions. Run and StartDetachedProcess learn whether the start worked from a
 * close-on-exec pipe: a successful exec closes it with nothing written, while a failure writes
 * errno into it. Run optionally reads the child's output to end of file before reaping it.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// The pointers point into `texts`, so it must stay alive and unchanged while they are used. The
// trailing null ends the array, as exec expects.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

ProcessError MakeError(const std::string& program, int error_number) {
    return ProcessError{"Could not start " + program + ": " + std::strerror(error_number), error_number};
}

// Runs in the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(char** argv, char** envp, const char* working_directory, int stdout_fd,
                            bool include_stderr, int error_pipe, int stdin_fd = -1, bool null_stdin = false) {
    // The memfd was opened close-on-exec, so only this dup2 copy on standard input survives exec.
    if (stdin_fd >= 0) dup2(stdin_fd, STDIN_FILENO);
    if (null_stdin) {
        int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0 && null_fd != STDIN_FILENO) {
            dup2(null_fd, STDIN_FILENO);
            close(null_fd);
        }
    }
    if (stdout_fd >= 0) {
        dup2(stdout_fd, STDOUT_FILENO);
        // Standard error goes to the same pipe, so both streams arrive interleaved in `output`.
        if (include_stderr) dup2(stdout_fd, STDERR_FILENO);
    }
    // A chdir failure travels through the error pipe just like an exec failure, so the caller gets
    // its errno.
    if (working_directory && *working_directory && chdir(working_directory) != 0) {
        int error_number = errno;
        (void)!write(error_pipe, &error_number, sizeof error_number);
        _exit(127);
    }
    // execvpe returns only on failure. The errno written next is what ReadExecError returns in the
    // parent.
    execvpe(argv[0], argv, envp);
    int error_number = errno;
    (void)!write(error_pipe, &error_number, sizeof error_number);
    _exit(127);
}

struct Prepared {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

void Prepare(Prepared& p, const std::vector<std::string>& argv, const ProcessOptions& options) {
    p.args = argv;
    for (char** e = environ; e && *e; ++e) p.env.emplace_back(*e);
    for (const auto& extra : options.extra_environment) {
        // The key keeps its '=', so "PATH=/x" removes only entries starting with "PATH=" and
        // leaves, for example, "PATHS=..." alone.
        auto name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(p.env, [&](const std::string& e) { return e.starts_with(name); });
        p.env.push_back(extra);
    }
    p.argv = CStrings(p.args);
    p.envp = CStrings(p.env);
}

// An anonymous in-memory file holding the bytes, read from its start: the child reads it at its own pace, so
// no pipe can fill up while we wait. -1 (errno set) on failure.
int StandardInputFile(const std::string& bytes) {
    int fd = memfd_create("standard-input", MFD_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        // EINTR retries, and a short write continues from where it stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int error_number = errno;
            close(fd);
            errno = error_number;
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    // The child inherits the file offset, so the file is rewound to make the child read from the
    // first byte.
    if (lseek(fd, 0, SEEK_SET) != 0) {
        int error_number = errno;
        close(fd);
        errno = error_number;
        return -1;
    }
    return fd;
}

// Reads the child's exec error from the close-on-exec pipe; 0 when exec succeeded.
int ReadExecError(int read_end) {
    int error_number = 0;
    ssize_t n;
    do {
        n = read(read_end, &error_number, sizeof error_number);
    } while (n < 0 && errno == EINTR);
    close(read_end);
    // Any read of fewer than sizeof(int) bytes counts as success. This includes end of file, which
    // is what the parent sees when exec closed the pipe.
    return n == sizeof error_number ? error_number : 0;
}

int WaitStatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // For example, a child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

RunResult Run(const std::vector<std::string>& argv, const ProcessOptions& options, std::string* output,
              bool include_stderr) {
    RunResult result;
    if (argv.empty()) {
        result.error = ProcessError{"Could not start a program: no program named", EINVAL};
        return result;
    }
    Prepared p;
    Prepare(p, argv, options);
    int error_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0) {
        result.error = MakeError(argv[0], errno);
        return result;
    }
    int out_pipe[2] = {-1, -1};
    // Like the error pipe, both ends close at exec. Only the child's dup2 copy on standard output
    // survives, so the parent's reads end once every holder of that copy has exited.
    if (output && pipe2(out_pipe, O_CLOEXEC) != 0) {
        result.error = MakeError(argv[0], errno);
        close(error_pipe[0]);
        close(error_pipe[1]);
        return result;
    }
    int in_fd = -1;
    if (options.standard_input && (in_fd = StandardInputFile(*options.standard_input)) < 0) {
        result.error = MakeError(argv[0], errno);
        close(error_pipe[0]);
        close(error_pipe[1]);
        if (out_pipe[0] >= 0) close(out_pipe[0]);
        if (out_pipe[1] >= 0) close(out_pipe[1]);
        return result;
    }
    pid_t pid = fork();
    if (pid == 0) {
        ExecChild(p.argv.data(), p.envp.data(), options.working_directory.c_str(), out_pipe[1], include_stderr,
                  error_pipe[1], in_fd);
    }
    // errno is saved right after fork, before the closes below can change it.
    int fork_error = errno;
    if (in_fd >= 0) close(in_fd);
    // The parent closes its own write ends. Otherwise reading the error pipe or the output pipe
    // would never see end of file.
    close(error_pipe[1]);
    if (out_pipe[1] >= 0) close(out_pipe[1]);
    if (pid < 0) {
        close(error_pipe[0]);
        if (out_pipe[0] >= 0) close(out_pipe[0]);
        result.error = MakeError(argv[0], fork_error);
        return result;
    }
    // Output is read to end of file before waiting, so a child that fills the pipe buffer is never
    // left blocked while we wait for it.
    if (output) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(out_pipe[0], buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            output->append(buffer, static_cast<size_t>(n));
        }
        close(out_pipe[0]);
    }
    // An exec or chdir failure takes precedence. The child's exit status of 127 in that case is
    // not reported.
    int exec_error = ReadExecError(error_pipe[0]);
    int status = WaitStatus(pid);
    if (exec_error != 0) {
        result.error = MakeError(argv[0], exec_error);
    } else {
        result.exit_status = status;
    }
    return result;
}

}  // namespace

RunResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    return Run(argv, options, nullptr, false);
}

RunResult RunProcessCapture(const std::vector<std::string>& argv, std::string& output, bool include_stderr,
                            const ProcessOptions& options) {
    return Run(argv, options, &output, include_stderr);
}

std::optional<ProcessError> StartDetachedProcess(const std::vector<std::string>& argv,
                                                 const ProcessOptions& options) {
    if (argv.empty()) return ProcessError{"Could not start a program: no program named", EINVAL};
    Prepared p;
    Prepare(p, argv, options);
    int error_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0) return MakeError(argv[0], errno);
    // Fork twice: the grandchild is adopted by init, so nobody has to wait for it.
    pid_t pid = fork();
    if (pid == 0) {
        // The intermediate child starts a new session, so the grandchild runs outside our process
        // group and controlling terminal.
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            ExecChild(p.argv.data(), p.envp.data(), options.working_directory.c_str(), -1, false, error_pipe[1], -1,
                      true);
        }
        // A failed second fork is reported through the same pipe as an exec failure. The
        // intermediate child itself always exits 0.
        if (grandchild < 0) {
            int error_number = errno;
            (void)!write(error_pipe[1], &error_number, sizeof error_number);
        }
        _exit(0);
    }
    int fork_error = errno;
    close(error_pipe[1]);
    if (pid < 0) {
        close(error_pipe[0]);
        return MakeError(argv[0], fork_error);
    }
    // The intermediate child is reaped first. The read that follows blocks until the grandchild
    // execs or writes its error, because the grandchild still holds the write end.
    WaitStatus(pid);
    int exec_error = ReadExecError(error_pipe[0]);
    if (exec_error != 0) return MakeError(argv[0], exec_error);
    return std::nullopt;
}

std::optional<ProcessError> StartChildProcess(const std::vector<std::string>& argv, pid_t& pid,
                                              const ProcessOptions& options) {
    pid = 0;
    if (argv.empty()) return ProcessError{"Could not start a program: no program named", EINVAL};
    Prepared p;
    Prepare(p, argv, options);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Standard input is reopened on /dev/null in the child. The directory change uses the
    // non-portable _np file action.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.working_directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
    }
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // posix_spawn, not posix_spawnp, so argv[0] is used as a path. A failure comes back as the
    // return value, not through errno.
    int error_number = posix_spawn(&pid, p.argv[0], &actions, &attributes, p.argv.data(), p.envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error_number != 0) {
        pid = 0;
        return MakeError(argv[0], error_number);
    }
    return std::nullopt;
}

}  // namespace platform
