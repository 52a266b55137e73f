/*
 * Starts, watches and ends a peer program for a test on POSIX. The constructor forks a child into
 * a new process group, with its standard output and error appended to a log file. WaitForPort then
 * polls with TCP connects until the peer listens, and Stop signals the whole group and reaps the
 * child. Running and Stop both set pid_ to -1 once the child is reaped, so any later call to
 * either returns at once. The free helpers pick loopback ports by binding port 0 and look for
 * programs along PATH.
 */
#include "tests/support/peer_process.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

// Tries one TCP connect and closes the socket either way. A host that is not a dotted IPv4 address
// counts as not accepting, so WaitForPort keeps polling until its deadline.
bool PortAccepts(const std::string& host, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        close(fd);
        return false;
    }
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace

PeerProcess::PeerProcess(const std::string& name, const std::vector<std::string>& argv,
                         const std::filesystem::path& log_file)
    : name_(name), log_file_(log_file) {
    // The strings are copied so that execvp gets non-const char pointers; c_args points into args,
    // so args must stay alive until the exec.
    std::vector<std::string> args = argv;
    std::vector<char*> c_args;
    for (auto& a : args) c_args.push_back(a.data());
    c_args.push_back(nullptr);
    // Opened before the fork so that the child inherits it; O_APPEND keeps any earlier content of
    // the same log file.
    int log_fd = open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log_fd < 0) throw PeerError(name + ": cannot create log " + log_file.string());
    pid_ = fork();
    if (pid_ == 0) {
        // A process group of its own lets Stop reach the peer and every child it spawns with one
        // kill(-pid). Standard input comes from /dev/null.
        setpgid(0, 0);
        dup2(log_fd, STDOUT_FILENO);
        dup2(log_fd, STDERR_FILENO);
        int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
        // Reached only when exec fails: the message goes into the log and the child exits with
        // 127.
        execvp(c_args[0], c_args.data());
        dprintf(STDERR_FILENO, "cannot run %s: %s\n", c_args[0], strerror(errno));
        _exit(127);
    }
    close(log_fd);
    if (pid_ < 0) throw PeerError(name + ": fork failed: " + strerror(errno));
    // Also called from the parent, so the group exists before the constructor returns, whichever
    // of the two calls runs first.
    setpgid(pid_, pid_);
}

PeerProcess::~PeerProcess() { Stop(); }

PeerProcess::PeerProcess(PeerProcess&& other) noexcept
    : name_(std::move(other.name_)), pid_(other.pid_), log_file_(std::move(other.log_file_)) {
    // The moved-from object no longer owns the child, so its destructor's Stop returns -1 without
    // sending a signal.
    other.pid_ = -1;
}

PeerProcess& PeerProcess::operator=(PeerProcess&& other) noexcept {
    if (this != &other) {
        // The child this object owns is ended before it takes over another, so no process is left
        // running without an owner.
        Stop();
        name_ = std::move(other.name_);
        pid_ = other.pid_;
        log_file_ = std::move(other.log_file_);
        other.pid_ = -1;
    }
    return *this;
}

bool PeerProcess::Running() {
    if (pid_ <= 0) return false;
    int status;
    // WNOHANG makes this a poll: it returns 0 while the child runs. Once the child is reaped its
    // pid is cleared, because the system may reuse that pid.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void PeerProcess::WaitForPort(int port, std::chrono::milliseconds timeout) { WaitForPort("127.0.0.1", port, timeout); }

void PeerProcess::WaitForPort(const std::string& host, int port, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Every 20 ms it first checks that the child is alive, so a peer that exits early fails at
    // once with its log instead of after the whole timeout.
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Running()) throw PeerError(name_ + " exited before it listened on port " + std::to_string(port) + ":\n" + Log());
        if (PortAccepts(host, port)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string log = Log();
    // A peer that never listened is ended here, so it does not outlive the failed start.
    Stop();
    throw PeerError(name_ + " did not listen on port " + std::to_string(port) + " in time:\n" + log);
}

int PeerProcess::Stop() {
    if (pid_ <= 0) return -1;
    // SIGTERM goes to the whole group; then up to 250 polls of 20 ms, about 5 s, wait for the
    // child to exit.
    kill(-pid_, SIGTERM);
    int status = 0;
    bool reaped = false;
    for (int i = 0; i < 250 && !reaped; ++i) {
        reaped = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid_, SIGKILL);  // the process itself when it would not stop, and stragglers of its group
    // Blocks only when polling never reaped the child; after the SIGKILL above, this wait ends
    // promptly.
    if (!reaped) waitpid(pid_, &status, 0);
    pid_ = -1;
    // A peer that called exit(3) gives 3; a peer ended by SIGTERM (15) gives 128 + 15 = 143.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string PeerProcess::Log() const {
    try {
        // A log that cannot be read becomes a placeholder, so error messages built from Log never
        // throw.
        return ReadFileBytes(log_file_);
    } catch (const std::exception&) {
        return "(no output)";
    }
}

// Binding port 0 lets the kernel choose a free port, and getsockname reads it back into `port`.
// The errno in the message is that of whichever call failed.
int BindLoopbackSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        throw PeerError(std::string("no free port: ") + strerror(errno));
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Closing the socket frees the port again, so another process may take it before the peer binds
// it.
int FreePort() {
    int port = 0;
    close(BindLoopbackSocket(port));
    return port;
}

std::string FindProgram(const std::string& name) {
    // A name that contains a slash is checked as given, with no search.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The sbin folders are always searched last. With PATH "/a:/b", the candidates are "/a/NAME",
    // "/b/NAME", "/usr/sbin/NAME" and "/sbin/NAME", in that order.
    dirs += ":/usr/sbin:/sbin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string RequireProgram(const std::string& name, const std::string& package) {
    std::string found = FindProgram(name);
    if (found.empty()) throw PeerError(name + " is not installed (Debian package " + package + "; run scripts/install-deps)");
    return found;
}

}  // namespace test_support
