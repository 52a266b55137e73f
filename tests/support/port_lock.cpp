/*
 * Holds an exclusive flock on a per-port file in /tmp while the object lives. Closing the
 * descriptor releases the lock, and a moved-from object keeps -1, so nothing is closed twice.
 */
#include "tests/support/port_lock.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "tests/support/peer_process.h"

namespace test_support {

PortLock::PortLock(int port) {
    std::string path = "/tmp/ledgerwell-test-port-" + std::to_string(port) + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Without LOCK_NB, flock waits here until the other holder lets go.
    if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) throw PeerError("cannot lock " + path);
}

PortLock::~PortLock() {
    if (fd_ >= 0) close(fd_);
}

PortLock& PortLock::operator=(PortLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

}  // namespace test_support
