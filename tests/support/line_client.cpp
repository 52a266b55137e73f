/*
 * Keeps one loopback TCP connection open for the object's life and exchanges CR LF lines over it.
 * Bytes read past a line's end stay in buffer_ for the next ReadLine, so lines that arrive
 * together come back one per call. Command pairs one Send with one ReadLine.
 */
#include "tests/support/line_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

LineClient::LineClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
}

LineClient::~LineClient() {
    if (fd_ >= 0) close(fd_);
}

std::string LineClient::ReadLine() {
    for (;;) {
        auto end = buffer_.find("\r\n");
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            return line;
        }
        pollfd p{fd_, POLLIN, 0};
        // A line already in the buffer returns without polling. Otherwise each read waits up to 10
        // s, and a read of zero bytes throws even when part of a line is buffered.
        if (poll(&p, 1, 10000) <= 0) throw std::runtime_error("no reply within 10 s");
        char chunk[4096];
        ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("connection closed");
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void LineClient::Send(const std::string& line) {
    std::string data = line + "\r\n";
    size_t sent = 0;
    while (sent < data.size()) {
        // write may send only part of the data, so the loop goes on from `sent` until the line and
        // its CR LF are all out.
        ssize_t n = write(fd_, data.data() + sent, data.size() - sent);
        if (n <= 0) throw std::runtime_error("send failed");
        sent += static_cast<size_t>(n);
    }
}

std::string LineClient::Command(const std::string& line) {
    Send(line);
    return ReadLine();
}

}  // namespace test_support
