#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/tcp_socket.h"
#include "tests/support/peer_process.h"

namespace {

// A loopback listener of our own, so the test sees both ends.
class Listener {
public:
    Listener() {
        fd_ = test_support::BindLoopbackSocket(port_);
        EXPECT_EQ(::listen(fd_, 4), 0);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The TCP_NODELAY setting of this process's socket connected to `port`; -1 when there is none.
int NoDelayOfSocketConnectedTo(int port) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return -1;
    int found = -1;
    while (const dirent* entry = ::readdir(fds)) {
        int fd = std::atoi(entry->d_name);
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (entry->d_name[0] == '.' || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        int peer_port = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port)
                                                  : ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
        int value = 0;
        socklen_t size = sizeof value;
        if (peer_port == port && ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0) found = value;
    }
    ::closedir(fds);
    return found;
}

// The mail conversations send a piece and wait for the reply: a small last piece must not wait for the
// peer's delayed acknowledgement of the piece before it.
TEST(TcpConnection, SendsSmallPiecesAtOnce) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        Listener listener;
        int error = 0;
        auto connection = platform::ConnectTcp(host, listener.port(), [] { return false; }, error);
        ASSERT_NE(connection, nullptr) << error;
        EXPECT_EQ(NoDelayOfSocketConnectedTo(listener.port()), 1);
        connection->Close();
        EXPECT_EQ(NoDelayOfSocketConnectedTo(listener.port()), -1);
    }
}

}  // namespace
