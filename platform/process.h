// Starting other programs: always an argument list, never a shell.
#pragma once

#include <optional>
#include <sys/types.h>
#include <string>
#include <vector>

namespace platform {

struct ProcessOptions {
    std::string working_directory;                 // empty: the current one
    std::vector<std::string> extra_environment;    // "NAME=value" entries added to ours
    // RunProcess and RunProcessCapture: these bytes on the program's standard input (none: ours).
    std::optional<std::string> standard_input;
};

struct ProcessError {
    std::string message;  // names the program and the system's reason
    int error_number = 0;
};

// Runs argv[0] (looked up on PATH when it has no "/") and waits for it.
// Returns the exit status, 128 + signal number when it was killed, or the error when it could not start.
struct RunResult {
    int exit_status = -1;
    std::optional<ProcessError> error;
    bool Started() const { return !error.has_value(); }
};
RunResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Same, with standard output (and standard error, when asked) captured into `output`.
RunResult RunProcessCapture(const std::vector<std::string>& argv, std::string& output,
                            bool include_stderr = false, const ProcessOptions& options = {});

// Starts argv and does not wait; the child is not left as a zombie of ours. It reads /dev/null.
// Empty result on success; the error when the program could not be started.
std::optional<ProcessError> StartDetachedProcess(const std::vector<std::string>& argv,
                                                 const ProcessOptions& options = {});

// Starts the program file argv[0] (a path, never looked up on PATH) as our child in a session of its own,
// reading /dev/null, and does not wait: the caller reaps it (waitpid). Empty result and the child's id on
// success; the error (errno of the start) when it could not be started.
std::optional<ProcessError> StartChildProcess(const std::vector<std::string>& argv, pid_t& pid,
                                              const ProcessOptions& options = {});

}  // namespace platform
