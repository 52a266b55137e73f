// The fetchley program as a real process on a program folder, started by the tests with their own signals.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace fetchley_test {

// One fetchley process on a program folder, with an empty per-user settings folder (the default file key)
// and its standard output and error in a log.
class FetchleyProcess {
public:
    FetchleyProcess(const test_support::TempFolder& folder, const test_support::TempFolder& settings,
                    std::vector<std::string> extra = {})
        : FetchleyProcess(folder.path(), settings.path(), std::move(extra)) {}
    // `config_home` is the process's XDG_CONFIG_HOME; the log is kept there.
    FetchleyProcess(const std::filesystem::path& folder, const std::filesystem::path& config_home,
                    std::vector<std::string> extra = {})
        : log_(config_home / ("fetchley-" + std::to_string(++count_) + ".log")) {
        std::vector<std::string> args = {fetchley_PATH, "--folder", folder.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string xdg = config_home.string();
        pid_ = fork();
        if (pid_ == 0) {
            const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~FetchleyProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }
    void Signal(int signal) { kill(pid_, signal); }
    // The exit status, or 128 + the signal that ended it; a process that does not end in time is killed.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(30)) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    std::string Output() const { return test_support::ReadFileBytes(log_); }

private:
    static inline int count_ = 0;
    std::filesystem::path log_;
    pid_t pid_ = -1;
};

}  // namespace fetchley_test
