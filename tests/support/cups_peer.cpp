/*
 * Runs a private cupsd for printing tests and reads back what it printed. StartCupsPeer writes
 * cups-files.conf and cupsd.conf into the peer's temporary folder, starts cupsd in the foreground
 * on a free loopback port, waits for that port, and then uses lpadmin to add the raw queue and
 * make it the default. Jobs rebuilds the finished jobs from the page log and the kept spool files
 * on every call, and WaitForJobs polls it. ScopedCupsServer sets CUPS_SERVER while it lives, then
 * restores the earlier value or removes the variable.
 */
#include "tests/support/cups_peer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process.h"

namespace fs = std::filesystem;

namespace test_support {
namespace {

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream state is checked after the write, so a file that could not be opened or written
    // throws PeerError naming the path.
    if (!out) throw PeerError("cannot write " + path.string());
}

std::string ReadIfPresent(const fs::path& path) {
    std::error_code error;
    // A file that does not exist yet, such as a page log before the first job, reads as an empty
    // string.
    if (!fs::exists(path, error)) return {};
    return ReadFileBytes(path);
}

void RunAdmin(const CupsPeer& peer, const std::vector<std::string>& argv) {
    platform::ProcessOptions options;
    options.extra_environment = {"CUPS_SERVER=" + peer.Server()};
    std::string output;
    // CUPS_SERVER sends the admin tool to this peer rather than to the system scheduler.
    const platform::RunResult result = platform::RunProcessCapture(argv, output, true, options);
    if (!result.Started() || result.exit_status != 0) {
        // The error carries the tool's output, any start error, and cupsd's error log, which
        // usually gives the reason.
        throw PeerError(argv[0] + " failed: " + output + (result.error ? result.error->message : "") + "\n" +
                        ReadIfPresent(peer.folder / "log" / "error_log"));
    }
}

}  // namespace

std::unique_ptr<CupsPeer> StartCupsPeer() {
    const std::string cupsd = RequireProgram("cupsd", "cups-daemon");
    const std::string lpadmin = RequireProgram("lpadmin", "cups-client");
    RequireProgram("lp", "cups-client");
    auto peer = std::make_unique<CupsPeer>();
    const fs::path root = peer->folder.path();
    // cupsd drops to the user lp for its helpers, which must reach the spool.
    ::chmod(root.c_str(), 0755);
    // These subfolders are the ones the configuration written below names.
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"}) fs::create_directories(root / sub);
    peer->port = FreePort();
    // FileDevice Yes lets the queue use the file: device URI given to lpadmin below.
    WriteText(root / "cups-files.conf",
              "User lp\nGroup lp\nSystemGroup root\nServerRoot " + root.string() + "\nRequestRoot " +
                  (root / "spool").string() + "\nTempDir " + (root / "tmp").string() + "\nCacheDir " +
                  (root / "cache").string() + "\nStateDir " + (root / "state").string() + "\nErrorLog " +
                  (root / "log" / "error_log").string() + "\nAccessLog " + (root / "log" / "access_log").string() +
                  "\nPageLog " + (root / "log" / "page_log").string() + "\nFileDevice Yes\n");
    // PreserveJobFiles keeps the spooled documents that Jobs reads back after a job has finished.
    WriteText(root / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(peer->port) +
                                       "\nLogLevel info\nPreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                                       "DefaultAuthType None\nBrowsing No\nWebInterface No\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                       "</Policy>\n");
    peer->process = PeerProcess("cupsd",
                                {cupsd, "-f", "-c", (root / "cupsd.conf").string(), "-s",
                                 (root / "cups-files.conf").string()},
                                root / "output.log");
    // lpadmin talks to the scheduler over the port, so it must not run before cupsd listens.
    peer->process.WaitForPort(peer->port);
    // A raw queue (lpadmin warns that raw queues are deprecated) made the default printer.
    RunAdmin(*peer, {lpadmin, "-p", "notices", "-E", "-v", "file:///dev/null", "-m", "raw"});
    RunAdmin(*peer, {lpadmin, "-d", "notices"});
    return peer;
}

std::vector<CupsJob> CupsPeer::Jobs() const {
    // A page log line: printer user job-id [date time] total pages billing host job-name media sides.
    std::vector<CupsJob> jobs;
    std::istringstream log(ReadIfPresent(folder / "log" / "page_log"));
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        std::string printer, user, date, zone, total, pages, billing, host;
        CupsJob job;
        // A line with fewer fields than these is skipped; the bracketed date and time split into
        // the two tokens date and zone.
        if (!(fields >> printer >> user >> job.id >> date >> zone >> total >> pages >> billing >> host)) continue;
        std::string rest;
        std::getline(fields, rest);
        // The name runs to the last two fields (media and sides).
        for (int i = 0; i < 2; ++i) rest = rest.substr(0, rest.find_last_of(' '));
        job.name = rest.substr(rest.find_first_not_of(' '));
        char spool_name[32];
        // The spool file name is d, the job id padded to five digits, and -001, so job 7 reads
        // d00007-001.
        std::snprintf(spool_name, sizeof spool_name, "d%05d-001", job.id);
        job.document = ReadIfPresent(folder / "spool" / spool_name);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

std::vector<CupsJob> CupsPeer::WaitForJobs(std::size_t count, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // One read before the loop returns at once when enough jobs have already finished; at the
    // deadline the jobs found so far are returned, possibly fewer than count.
    std::vector<CupsJob> jobs = Jobs();
    while (jobs.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        jobs = Jobs();
    }
    return jobs;
}

ScopedCupsServer::ScopedCupsServer(const CupsPeer& peer) {
    // previous_ is set only when CUPS_SERVER already existed, which tells the destructor whether
    // to restore it or remove it.
    if (const char* old = std::getenv("CUPS_SERVER")) previous_ = old;
    ::setenv("CUPS_SERVER", peer.Server().c_str(), 1);
}

ScopedCupsServer::~ScopedCupsServer() {
    if (previous_) {
        ::setenv("CUPS_SERVER", previous_->c_str(), 1);
    } else {
        ::unsetenv("CUPS_SERVER");
    }
}

}  // namespace test_support
