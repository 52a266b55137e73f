// A second process that holds a file's lock until the test lets it go: Debian's python3 with
// fcntl.lockf (classic POSIX locks, a foreign holder), or our own file_peer through CMyFile.
#pragma once

#include <string>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/temp_folder.h"

namespace test_support {

class LockHolder {
public:
    // Starts argv and waits until it prints the line "locked". Throws PeerError when it exits first.
    explicit LockHolder(const std::vector<std::string>& argv);
    // Ends the holder; its locks are gone once this returns.
    void Release();

private:
    TempFolder log_folder_;
    PeerProcess process_;
};

// /usr/bin/python3 taking fcntl.lockf on `path` (exclusive, or shared) and keeping it.
std::vector<std::string> PythonLockfHolder(const std::string& path, bool exclusive);

}  // namespace test_support
