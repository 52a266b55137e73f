// A peer program started by a test: its own process group, its output in a log, stopped by its pid.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

// Thrown when a peer cannot be started; the message carries the peer's own output.
class PeerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PeerProcess {
public:
    PeerProcess() = default;
    // Starts argv with standard output and error in `log_file`. Throws PeerError when it cannot start.
    PeerProcess(const std::string& name, const std::vector<std::string>& argv, const std::filesystem::path& log_file);
    ~PeerProcess();
    PeerProcess(PeerProcess&& other) noexcept;
    PeerProcess& operator=(PeerProcess&& other) noexcept;

    // Waits until 127.0.0.1:port accepts a connection; throws PeerError with the log when the
    // process exits first or the time runs out.
    void WaitForPort(int port, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The same for another IPv4 loopback address ("127.0.0.2").
    void WaitForPort(const std::string& host, int port, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Ends the process group (SIGTERM, then SIGKILL after 5 s); returns its exit status,
    // 128 + signal when it was killed, or -1 when it had already been reaped.
    int Stop();
    bool Running();
    pid_t pid() const { return pid_; }
    std::string Log() const;

private:
    std::string name_;
    pid_t pid_ = -1;
    std::filesystem::path log_file_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();
// A TCP socket bound to a free loopback port, not yet listening (a connection to it is refused); throws
// PeerError. The caller closes it.
int BindLoopbackSocket(int& port);

// A program's full path, or an empty string when it is not installed.
std::string FindProgram(const std::string& name);
// The same, throwing PeerError naming the Debian package when the program is missing.
std::string RequireProgram(const std::string& name, const std::string& package);

}  // namespace test_support
