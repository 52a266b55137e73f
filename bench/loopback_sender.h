// A loopback server that sends the same bytes to every connection and closes it, and the client that reads
// them with 64 KB reads: the plainest way to move a mailbox's bytes over loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

// The server half: a thread accepts each connection on an ephemeral loopback port, writes it a
// copy of the current payload and closes it. A client reading to end of stream therefore receives
// exactly the payload's bytes. SetPayload may be called between reads because each connection
// copies the payload under the mutex.
class LoopbackSender {
public:
    LoopbackSender() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Binding with a zeroed port lets the kernel choose a free one, which getsockname then
        // reports so that ReadAll can connect to it.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // stopping_ is set before the listener is shut down. On Linux, shutting down a listening
    // socket makes a blocked accept4 fail, so Serve wakes, sees the flag and returns, and join can
    // finish.
    ~LoopbackSender() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    LoopbackSender(const LoopbackSender&) = delete;
    LoopbackSender& operator=(const LoopbackSender&) = delete;

    void SetPayload(std::string bytes) {
        std::lock_guard<std::mutex> hold(mutex_);
        payload_ = std::move(bytes);
    }

    // Connects and reads until the server closes; the number of bytes read.
    std::size_t ReadAll() const {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0) ::close(fd);
            throw std::runtime_error("cannot connect on loopback");
        }
        // One 64 KB buffer per thread, reused across calls, keeps a large array off the stack. The
        // method stays const because the buffer is not a member.
        static thread_local char block[65536];
        std::size_t total = 0;
        for (;;) {
            ssize_t got = ::recv(fd, block, sizeof block, 0);
            // A return of zero means the server closed the connection; an error also ends the
            // loop. A short total shows up only when the caller compares it with the payload size.
            if (got <= 0) break;
            total += static_cast<std::size_t>(got);
        }
        ::close(fd);
        return total;
    }

private:
    void Serve() {
        while (!stopping_) {
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept is retried; during shutdown the loop test ends it instead.
            if (client < 0) continue;
            std::string bytes;
            {
                std::lock_guard<std::mutex> hold(mutex_);
                bytes = payload_;
            }
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                // MSG_NOSIGNAL turns a write to a client that has already closed into an error
                // return rather than SIGPIPE. The send loop then stops and the connection is
                // closed.
                ssize_t done = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (done <= 0) break;
                sent += static_cast<std::size_t>(done);
            }
            ::close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on one thread while Serve reads it on the serving
    // thread.
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::string payload_;
    std::thread thread_;
};

}  // namespace bench
