// Peers on well-known ports (465, 995) are started one at a time across every test process on this machine:
// each holds a lock file named after the port while its peer runs.
#pragma once

namespace test_support {

class PortLock {
public:
    PortLock() = default;
    explicit PortLock(int port);  // blocks until the port is ours
    ~PortLock();
    PortLock(PortLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    PortLock& operator=(PortLock&& other) noexcept;
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace test_support
