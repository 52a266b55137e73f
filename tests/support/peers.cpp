/*
 * Starts the real servers that tests talk to: Dovecot for POP3, aiosmtpd for SMTP, pyftpdlib for
 * FTP, php -S, a PostgreSQL cluster and Xvfb. It also reads back what those servers received. Each
 * Start function makes its folders, writes any configuration, launches the program through
 * PeerProcess and waits until it is ready (WaitForPort for the network servers, pg_ctl -w for
 * PostgreSQL), so a returned peer can be used at once. A fixed port below 1024 is first held under
 * a PortLock that lives in the peer. Under root, files are handed to the "mail" or "postgres"
 * system account, because Dovecot and initdb refuse to work as root.
 */
#include "tests/support/peers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/process.h"

#ifndef LEDGERWELL_SOURCE_DIR
#error "LEDGERWELL_SOURCE_DIR must be defined"
#endif

namespace fs = std::filesystem;

namespace test_support {
namespace {

// Debian's python3 with the packaged aiosmtpd and pyftpdlib, never another on PATH.
const char kDebianPython[] = "/usr/bin/python3";

// The top path comes first, then, when recursive and the path is a directory, every entry below
// it. The first failure throws with the path that failed.
void Chown(const fs::path& path, uid_t uid, gid_t gid, bool recursive) {
    if (chown(path.c_str(), uid, gid) != 0) throw PeerError("chown failed on " + path.string());
    if (recursive && fs::is_directory(path)) {
        for (auto& entry : fs::recursive_directory_iterator(path)) {
            if (chown(entry.path().c_str(), uid, gid) != 0) throw PeerError("chown failed on " + entry.path().string());
        }
    }
}

struct Account {
    uid_t uid;
    gid_t gid;
};

// Throws when the account does not exist, so a root run without the "mail" or "postgres" user
// fails with a clear message.
Account LookupAccount(const char* name) {
    passwd* pw = getpwnam(name);
    if (!pw) throw PeerError(std::string("no system user ") + name);
    return {pw->pw_uid, pw->pw_gid};
}

// Runs a command and throws PeerError with its output when it fails.
void RunOrThrow(const std::string& what, const std::vector<std::string>& argv,
                const platform::ProcessOptions& options = {}) {
    std::string output;
    // Output is merged into one string, so the PeerError for a non-zero status carries everything
    // the command printed.
    auto result = platform::RunProcessCapture(argv, output, true, options);
    if (!result.Started()) throw PeerError(what + ": " + result.error->message);
    if (result.exit_status != 0) {
        throw PeerError(what + " failed (status " + std::to_string(result.exit_status) + "):\n" + output);
    }
}

// fetch_add hands each Deliver call in this process a distinct number, even when threads deliver
// at the same time.
std::atomic<int> g_delivery_counter{0};

}  // namespace

fs::path SupportFolder() { return fs::path(LEDGERWELL_SOURCE_DIR) / "tests" / "support"; }

// ---- Dovecot POP3 -------------------------------------------------------------------------

fs::path Pop3Peer::Maildir() const { return folder / "home" / user / "Maildir"; }

// The message is written into tmp and then renamed into new, so the server never sees a
// half-written file. With pid 4242, the first call returns "1700000000.M4242.test" and the second
// "1700000001.M4242.test".
std::string Pop3Peer::Deliver(const std::string& message_bytes) {
    std::string name = std::to_string(1700000000 + g_delivery_counter.fetch_add(1)) + ".M" +
                       std::to_string(getpid()) + ".test";
    fs::path tmp = Maildir() / "tmp" / name;
    WriteFileBytes(tmp, message_bytes);
    // The file takes the maildir's owner, which is the "mail" account when the test runs as root,
    // so the server can read and move it.
    struct stat st{};
    stat(Maildir().c_str(), &st);
    if (chown(tmp.c_str(), st.st_uid, st.st_gid) != 0) throw PeerError("chown failed on " + tmp.string());
    fs::rename(tmp, Maildir() / "new" / name);
    return name;
}

// Counts regular files in new and cur only; a file still in tmp is not counted.
std::size_t Pop3Peer::MailCount() const {
    std::size_t count = 0;
    for (const char* sub : {"new", "cur"}) {
        for (auto& entry : fs::directory_iterator(Maildir() / sub)) {
            if (entry.is_regular_file()) ++count;
        }
    }
    return count;
}

std::unique_ptr<Pop3Peer> StartPop3Peer() { return StartPop3Peer(Pop3PeerOptions{}); }

std::unique_ptr<Pop3Peer> StartPop3Peer(const Pop3PeerOptions& options) {
    std::string dovecot = RequireProgram("dovecot", "dovecot-pop3d");
    auto peer = std::make_unique<Pop3Peer>();
    // A fixed port below 1024 is taken under a PortLock, which the peer keeps. The plain POP3 port
    // always comes from FreePort.
    if (options.pop3s_port != 0 && options.pop3s_port < 1024) peer->port_lock = PortLock(options.pop3s_port);
    peer->host = options.listen;
    peer->port = FreePort();
    peer->pop3s_port = options.pop3s_port;
    const fs::path& dir = peer->folder.path();
    // The certificates must exist before the configuration, which names their files.
    if (options.tls) peer->certificates = MakeTlsCertificates(dir / "tls");
    // Group and others get read and traverse rights, so processes running under other accounts can
    // reach the files inside the folder.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "state");
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(peer->Maildir() / sub);

    // Dovecot refuses to serve mail as root: as root the mailbox belongs to the system user "mail".
    Account mail_account = geteuid() == 0 ? LookupAccount("mail") : Account{getuid(), getgid()};
    // The whole home tree, including the Maildir folders made above, goes to the account that
    // serves the mail.
    Chown(dir / "home", mail_account.uid, mail_account.gid, true);

    // A single passwd-file line: with the defaults it is "forms:{PLAIN}pop-secret".
    WriteFileBytes(dir / "passwd", peer->user + ":{PLAIN}" + peer->password + "\n");
    std::ostringstream conf;
    // instance_name carries the port, so each peer gets its own name; port 40123 gives "lw40123".
    conf << "base_dir = " << (dir / "run").string() << "\n"
         << "state_dir = " << (dir / "state").string() << "\n"
         << "instance_name = lw" << peer->port << "\n"
         << "log_path = " << (dir / "dovecot.log").string() << "\n"
         << "protocols = pop3\n"
         << "listen = " << options.listen << "\n"
         << "disable_plaintext_auth = " << (options.disable_plaintext_auth ? "yes" : "no") << "\n";
    if (options.tls) {
        conf << "ssl = yes\n"
             << "ssl_cert = <" << peer->certificates->cert_file.string() << "\n"
             << "ssl_key = <" << peer->certificates->key_file.string() << "\n";
    } else {
        conf << "ssl = no\n";
    }
    // The pop3s listener gets options.pop3s_port only with TLS, and otherwise 0. The userdb runs
    // every login under the same uid and gid that own the home tree, and first_valid_uid is that
    // same uid.
    conf
         << "auth_mechanisms = plain login\n"
         << "auth_failure_delay = 0\n"
         << "first_valid_uid = " << mail_account.uid << "\n"
         << "mail_location = maildir:~/Maildir\n"
         << "pop3_uidl_format = %08Xu%08Xv\n"
         << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u "
         << (dir / "passwd").string() << "\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << mail_account.uid << " gid=" << mail_account.gid
         << " home=" << (dir / "home").string() << "/%u\n}\n"
         << "service pop3-login {\n  inet_listener pop3 {\n    port = " << peer->port << "\n  }\n"
         << "  inet_listener pop3s {\n    port = " << (options.tls ? options.pop3s_port : 0)
         << "\n    ssl = yes\n  }\n}\n"
         << "service anvil {\n  chroot =\n}\n";
    // Without root, the login and internal users are set to the current user.
    if (geteuid() != 0) {
        passwd* me = getpwuid(getuid());
        conf << "default_login_user = " << me->pw_name << "\ndefault_internal_user = " << me->pw_name << "\n";
    }
    WriteFileBytes(dir / "dovecot.conf", conf.str());
    // -F keeps Dovecot in the foreground, so the pid held by PeerProcess is the server itself and
    // Stop ends it.
    peer->process = PeerProcess("dovecot", {dovecot, "-F", "-c", (dir / "dovecot.conf").string()}, dir / "output.log");
    try {
        peer->process.WaitForPort(peer->host, peer->port);
        // The implicit-TLS listener is awaited only when TLS is on and a pop3s port was asked for.
        if (options.tls && options.pop3s_port != 0) peer->process.WaitForPort(peer->host, options.pop3s_port);
    } catch (const PeerError& e) {
        // Dovecot's own log_path file is appended to the error, since its configuration sends its
        // messages there rather than to output.log. A missing file adds nothing.
        std::string log;
        try { log = ReadFileBytes(dir / "dovecot.log"); } catch (...) {}
        throw PeerError(std::string(e.what()) + log);
    }
    return peer;
}

// ---- aiosmtpd SMTP -------------------------------------------------------------------------

std::vector<SmtpMail> SmtpPeer::Mails() const {
    // Only ".eml" files are read, in sorted name order. Each one's envelope is the sibling ".env"
    // file of "key value" lines: "to a@b" appends "a@b" to rcpt_to, "tls yes" sets tls, and
    // unknown keys are ignored.
    std::vector<fs::path> files;
    if (fs::exists(Spool())) {
        for (auto& entry : fs::directory_iterator(Spool())) {
            if (entry.path().extension() == ".eml") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<SmtpMail> mails;
    for (const auto& file : files) {
        SmtpMail mail;
        mail.data = ReadFileBytes(file);
        fs::path envelope = file;
        envelope.replace_extension(".env");
        std::istringstream lines(ReadFileBytes(envelope));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.starts_with("auth ")) mail.auth_user = line.substr(5);
            if (line.starts_with("from ")) mail.mail_from = line.substr(5);
            if (line.starts_with("to ")) mail.rcpt_to.push_back(line.substr(3));
            if (line.starts_with("tls ")) mail.tls = line.substr(4) == "yes";
            if (line.starts_with("helo ")) mail.helo = line.substr(5);
        }
        mails.push_back(std::move(mail));
    }
    return mails;
}

std::vector<std::string> SmtpPeer::Commands() const {
    std::vector<std::string> commands;
    fs::path log = Spool() / "commands.log";
    // An empty list until the peer has written a commands log.
    if (!fs::exists(log)) return commands;
    std::istringstream lines(ReadFileBytes(log));
    std::string line;
    while (std::getline(lines, line)) commands.push_back(line);
    return commands;
}

std::unique_ptr<SmtpPeer> StartSmtpPeer(bool with_auth) {
    SmtpPeerOptions options;
    options.with_auth = with_auth;
    return StartSmtpPeer(options);
}

std::unique_ptr<SmtpPeer> StartSmtpPeer(const SmtpPeerOptions& options) {
    // The result is not used: the fixed interpreter path is what runs, and this call only fails
    // early when it is missing.
    RequireProgram(kDebianPython, "python3");
    auto peer = std::make_unique<SmtpPeer>();
    if (options.port != 0 && options.port < 1024) peer->port_lock = PortLock(options.port);
    peer->with_auth = options.with_auth;
    // A fixed port is used as given; 0 takes a free one.
    peer->port = options.port != 0 ? options.port : FreePort();
    fs::create_directories(peer->Spool());
    std::vector<std::string> argv = {kDebianPython, (SupportFolder() / "smtp_peer.py").string(),
                                     std::to_string(peer->port), peer->Spool().string()};
    // The user and password follow the port and spool as positional arguments only when a login is
    // required.
    if (options.with_auth) {
        argv.push_back(peer->user);
        argv.push_back(peer->password);
    }
    if (options.tls != PeerTls::None) {
        peer->certificates = MakeTlsCertificates(peer->folder / "tls");
        argv.insert(argv.end(), {"--tls", options.tls == PeerTls::StartTls ? "starttls" : "implicit", "--cert",
                                 peer->certificates->cert_file.string(), "--key",
                                 peer->certificates->key_file.string()});
    }
    // Each refused address becomes its own option and value pair.
    for (const auto& address : options.refuse_rcpt) argv.insert(argv.end(), {"--refuse-rcpt", address});
    for (const auto& address : options.refuse_data) argv.insert(argv.end(), {"--refuse-data", address});
    peer->process = PeerProcess("aiosmtpd", argv, peer->folder / "output.log");
    peer->process.WaitForPort(peer->port);
    return peer;
}

// ---- pyftpdlib FTP -------------------------------------------------------------------------

std::string FtpPeer::Url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(port) + (path.starts_with("/") ? path : "/" + path);
}

std::unique_ptr<FtpPeer> StartFtpPeer() {
    RequireProgram(kDebianPython, "python3");
    auto peer = std::make_unique<FtpPeer>();
    peer->port = FreePort();
    fs::create_directories(peer->Root());
    peer->process = PeerProcess("pyftpdlib",
                                {kDebianPython, (SupportFolder() / "ftp_peer.py").string(), std::to_string(peer->port),
                                 peer->user, peer->password, peer->Root().string()},
                                peer->folder / "output.log");
    peer->process.WaitForPort(peer->port);
    return peer;
}

// ---- php -S --------------------------------------------------------------------------------

std::string PhpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + (path.starts_with("/") ? path : "/" + path);
}

std::unique_ptr<PhpServer> StartPhpServer() { return StartPhpServer(PhpServerOptions{}); }

std::unique_ptr<PhpServer> StartPhpServer(const PhpServerOptions& options) {
    std::string php = RequireProgram("php", "php-cli");
    auto peer = std::make_unique<PhpServer>();
    peer->port = FreePort();
    fs::create_directories(peer->DocumentRoot());
    fs::create_directories(peer->folder / "sessions");
    // PHP sessions are saved in the peer's folder; the caller's ini settings follow, each as its
    // own "-d".
    std::vector<std::string> argv = {php, "-d", "session.save_path=" + (peer->folder / "sessions").string()};
    for (const std::string& setting : options.ini) {
        argv.push_back("-d");
        argv.push_back(setting);
    }
    argv.insert(argv.end(), {"-S", "127.0.0.1:" + std::to_string(peer->port), "-t", peer->DocumentRoot().string()});
    peer->process = PeerProcess("php -S", argv, peer->folder / "output.log");
    peer->process.WaitForPort(peer->port);
    return peer;
}

// Builds a command line and runs nothing: the script gets the peer's maildir as its one argument.
std::string SendmailPathInto(const Pop3Peer& peer) {
    RequireProgram(kDebianPython, "python3");
    return std::string(kDebianPython) + " " + (SupportFolder() / "sendmail_standin.py").string() + " " +
           peer.Maildir().string();
}

// ---- PostgreSQL ----------------------------------------------------------------------------

namespace {

// Takes the last folder in path order among those that hold bin/initdb; with "13" and "15"
// installed, it picks ".../15/bin".
std::string FindPostgresBin() {
    const fs::path root = "/usr/lib/postgresql";
    if (!fs::exists(root)) return {};
    std::vector<fs::path> versions;
    for (auto& entry : fs::directory_iterator(root)) {
        if (fs::exists(entry.path() / "bin" / "initdb")) versions.push_back(entry.path() / "bin");
    }
    std::sort(versions.begin(), versions.end());
    return versions.empty() ? std::string() : versions.back().string();
}

// Commands run as another user start in "/": the test's current folder may be closed to that user.
platform::ProcessOptions FromRoot() {
    platform::ProcessOptions options;
    options.working_directory = "/";
    return options;
}

// With an empty user the command runs as the current process; otherwise it is prefixed with
// "runuser -u USER --".
std::vector<std::string> AsUser(const std::string& user, std::vector<std::string> argv) {
    if (user.empty()) return argv;
    argv.insert(argv.begin(), {"runuser", "-u", user, "--"});
    return argv;
}

}  // namespace

std::unique_ptr<PostgresPeer> StartPostgresPeer() {
    auto peer = std::make_unique<PostgresPeer>();
    peer->bin_dir = FindPostgresBin();
    if (peer->bin_dir.empty()) throw PeerError("PostgreSQL is not installed (Debian package postgresql; run scripts/install-deps)");
    peer->port = FreePort();
    const fs::path& dir = peer->folder.path();
    // initdb refuses to run as root.
    if (geteuid() == 0) {
        Account pg = LookupAccount("postgres");
        peer->run_as = "postgres";
        // Only the top folder changes owner, so that initdb, running as postgres, can create the
        // data folder inside it.
        Chown(dir, pg.uid, pg.gid, false);
    }
    // A superuser named postgres with trust authentication lets OdbcConnectionString log in with
    // an empty password; --no-sync makes initdb faster.
    RunOrThrow("initdb", AsUser(peer->run_as, {peer->bin_dir + "/initdb", "-D", (dir / "data").string(), "-U",
                                               "postgres", "-A", "trust", "--no-sync", "-E", "UTF8"}),
               FromRoot());
    RunOrThrow("pg_ctl start",
               AsUser(peer->run_as, {peer->bin_dir + "/pg_ctl", "-D", (dir / "data").string(), "-l",
                                     (dir / "server.log").string(), "-w", "-t", "30", "-o",
                                     "-p " + std::to_string(peer->port) + " -k " + dir.string() +
                                         " -c listen_addresses=127.0.0.1 -c fsync=off",
                                     "start"}),
               FromRoot());
    return peer;
}

PostgresPeer::~PostgresPeer() {
    // Nothing to stop when start ended before a bin folder and port were set.
    if (bin_dir.empty() || port == 0) return;
    std::string output;
    // An immediate stop with its result ignored; the members are destroyed after this body, so the
    // data folder still exists while pg_ctl runs.
    platform::RunProcessCapture(AsUser(run_as, {bin_dir + "/pg_ctl", "-D", (folder.path() / "data").string(), "-m",
                                                "immediate", "-w", "stop"}),
                                output, true, FromRoot());
}

std::string PostgresPeer::OdbcConnectionString() const {
    // The empty password works because the cluster uses trust authentication.
    return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(port) +
           ";Database=postgres;Uid=postgres;Pwd=;";
}

std::string SqliteOdbcConnectionString(const fs::path& database_file) {
    return "Driver={SQLite3};Database=" + database_file.string() + ";";
}

// ---- X display -----------------------------------------------------------------------------

std::unique_ptr<Display> EnsureDisplay() {
    auto display = std::make_unique<Display>();
    std::string xvfb = RequireProgram("Xvfb", "xvfb");
    // Xvfb picks a free display number itself and writes it to the given descriptor.
    int fds[2];
    if (pipe(fds) != 0) throw PeerError("pipe failed");
    // Only fds[1] is named on the command line; the child inherits it across exec.
    display->process = PeerProcess("Xvfb", {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                                            "-nolisten", "tcp"},
                                   "/dev/null");
    // The parent's write end is closed, so the read loop ends at end of file if Xvfb exits without
    // writing. A reply of "99\n" gives the name ":99".
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw PeerError("Xvfb did not report a display number");
    display->name = ":" + number;
    // Overwrites DISPLAY for the whole process, so later GUI code and SaveScreenshot use this
    // server.
    setenv("DISPLAY", display->name.c_str(), 1);
    return display;
}

void SaveScreenshot(const fs::path& png_file) {
    std::string import = RequireProgram("import", "imagemagick");
    // "-window root" captures the whole screen of the DISPLAY set in this process.
    RunOrThrow("screenshot", {import, "-window", "root", png_file.string()});
}

}  // namespace test_support
