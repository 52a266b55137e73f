/*
 * Opens and drives non-blocking TCP connections. ConnectTcp resolves the host and tries each
 * address with a connect that waits in kWaitSlice slices, asking give_up between slices. It wraps
 * the first socket that connects in a TcpConnection. Receive and Send make one system call, wait
 * for readiness at most once, then try once more and report a timeout instead of looping; after
 * StartTls succeeds, both go through the TLS session. Close ends the TLS session before shutting
 * down and closing the socket.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

bool PollFor(int fd, short events, std::chrono::milliseconds wait) {
    pollfd entry{fd, events, 0};
    int ready;
    do ready = poll(&entry, 1, static_cast<int>(wait.count()));
    while (ready < 0 && errno == EINTR);
    // Both a timeout and a poll error other than EINTR give false. Any returned event, including
    // an error or a hang-up, counts as ready.
    return ready > 0;
}

// One non-blocking connect; 0 on success, else the errno of the failure.
int ConnectOne(int fd, const sockaddr* address, socklen_t length, const std::function<bool()>& give_up) {
    // The socket is non-blocking, so connect usually fails with EINPROGRESS. The result is then
    // read from SO_ERROR once the socket becomes writable.
    if (connect(fd, address, length) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    for (;;) {
        if (PollFor(fd, POLLOUT, kWaitSlice)) {
            int socket_error = 0;
            socklen_t size = sizeof socket_error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &socket_error, &size) != 0) return errno;
            return socket_error;
        }
        // give_up is asked only after a slice passes without readiness. Without give_up, the loop
        // waits until the connect finishes one way or the other.
        if (give_up && give_up()) return ETIMEDOUT;
    }
}

}  // namespace

TcpConnection::~TcpConnection() { Close(); }

IoResult TcpConnection::Receive(char* buffer, std::size_t size, std::chrono::milliseconds wait) {
    if (fd_ < 0) return {IoStatus::Failed, 0};
    if (tls_) return tls_->Read(buffer, size, wait);
    for (bool waited = false;; waited = true) {
        ssize_t got = recv(fd_, buffer, size, 0);
        // recv returning 0 reports Closed. This includes a call with size 0.
        if (got > 0) return {IoStatus::Done, static_cast<std::size_t>(got)};
        if (got == 0) return {IoStatus::Closed, 0};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {IoStatus::Failed, 0};
        if (waited || !PollFor(fd_, POLLIN, wait)) return {IoStatus::TimedOut, 0};
    }
}

IoResult TcpConnection::Send(const char* bytes, std::size_t size, std::chrono::milliseconds wait) {
    if (fd_ < 0) return {IoStatus::Failed, 0};
    if (tls_) return tls_->Write(bytes, size, wait);
    for (bool waited = false;; waited = true) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of SIGPIPE. A
        // partial send is reported with its byte count, and the caller sends the rest.
        ssize_t sent = send(fd_, bytes, size, MSG_NOSIGNAL);
        if (sent >= 0) return {IoStatus::Done, static_cast<std::size_t>(sent)};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {IoStatus::Failed, 0};
        if (waited || !PollFor(fd_, POLLOUT, wait)) return {IoStatus::TimedOut, 0};
    }
}

bool TcpConnection::StartTls(const std::string& host, const std::function<bool()>& give_up, std::string& error) {
    if (fd_ < 0) {
        error = "the connection is closed";
        return false;
    }
    tls_ = TlsSession::Start(fd_, host, give_up, error);
    return tls_ != nullptr;
}

void TcpConnection::Close() {
    if (fd_ < 0) return;
    if (tls_) tls_->Shutdown();
    tls_.reset();
    shutdown(fd_, SHUT_WR);
    close(fd_);
    fd_ = -1;
}

std::string TcpConnection::LocalAddressLiteral() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
        return std::string("[") + text + "]";
    }
    if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
        return std::string("[IPv6:") + text + "]";
    }
    return {};
}

std::unique_ptr<NetworkConnection> ConnectTcp(const std::string& host, int port, const std::function<bool()>& give_up,
                                              int& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* addresses = nullptr;
    std::string service = std::to_string(port);
    int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
    if (resolved != 0) {
        // Loopback-only hosts have no configured address family: ask again without the filter.
        hints.ai_flags = 0;
        resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
    }
    if (resolved != 0) {
        // Only EAI_SYSTEM carries an errno. Every other resolver failure is reported as
        // EHOSTUNREACH.
        error = resolved == EAI_SYSTEM ? errno : EHOSTUNREACH;
        return nullptr;
    }
    // Each failed address overwrites `error`, so on failure the caller sees the reason from the
    // last address tried.
    error = ECONNREFUSED;
    std::unique_ptr<NetworkConnection> result;
    for (addrinfo* entry = addresses; entry && !result; entry = entry->ai_next) {
        int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, entry->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int failure = ConnectOne(fd, entry->ai_addr, entry->ai_addrlen, give_up);
        if (failure == 0) {
            // Every conversation here sends a piece and waits for the reply; held back by Nagle behind an
            // unacknowledged piece, the last piece of a mail waits for the peer's delayed ACK (about 40 ms).
            int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            result = std::make_unique<TcpConnection>(fd);
        } else {
            error = failure;
            close(fd);
            // A timeout comes only from give_up, so the remaining addresses are not tried.
            if (failure == ETIMEDOUT) break;
        }
    }
    freeaddrinfo(addresses);
    return result;
}

// With SIGPIPE ignored, any write to a closed peer fails with EPIPE instead of ending the process,
// including writes that do not pass MSG_NOSIGNAL.
void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
