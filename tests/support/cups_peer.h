// A private CUPS scheduler for printing tests: `cupsd -f` on its own configuration in a temporary folder,
// listening on 127.0.0.1 on a free port, with a raw queue "notices" (to /dev/null) as the default printer. Jobs
// keep their spooled documents, so a test reads what was printed. Point the code under test at it with
// `CUPS_SERVER` (see ScopedCupsServer). Stopped by its pid with the object.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/temp_folder.h"

namespace test_support {

struct CupsJob {
    int id = 0;
    std::string name;      // the job's title
    std::string document;  // the spooled bytes of its first document
};

struct CupsPeer {
    TempFolder folder;
    int port = 0;
    PeerProcess process;
    std::string Server() const { return "127.0.0.1:" + std::to_string(port); }
    // The finished jobs, in order, from the page log and the spool folder.
    std::vector<CupsJob> Jobs() const;
    // Waits (real time, up to `timeout`) until `count` jobs have finished; the jobs then.
    std::vector<CupsJob> WaitForJobs(std::size_t count, std::chrono::seconds timeout = std::chrono::seconds(20)) const;
};
std::unique_ptr<CupsPeer> StartCupsPeer();

// Sets CUPS_SERVER for this process (and the programs it starts) while the object lives.
class ScopedCupsServer {
public:
    explicit ScopedCupsServer(const CupsPeer& peer);
    ~ScopedCupsServer();
    ScopedCupsServer(const ScopedCupsServer&) = delete;
    ScopedCupsServer& operator=(const ScopedCupsServer&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace test_support
