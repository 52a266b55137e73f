// Real peers for tests, each started in one line on 127.0.0.1 on a free port in a private folder,
// and stopped when the returned object goes out of scope. A peer that cannot start throws
// PeerError with its own output, which fails the test.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/port_lock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tls_certificates.h"

namespace test_support {

enum class PeerTls { None, StartTls, Implicit };

// Dovecot serving POP3 for one passwd-file user with a maildir.
struct Pop3PeerOptions {
    std::string listen = "127.0.0.1";     // another loopback address ("127.0.0.2") is possible
    bool tls = false;                     // ssl = yes: STLS offered, with certificates from a test CA
    int pop3s_port = 0;                   // with tls: an implicit-TLS listener too (995 is held under a PortLock)
    bool disable_plaintext_auth = false;  // plain-text logins only inside TLS or from the server's own address
};
struct Pop3Peer {
    PortLock port_lock;
    TempFolder folder;
    std::string host = "127.0.0.1";
    int port = 0;
    int pop3s_port = 0;
    std::optional<TlsCertificates> certificates;
    std::string user = "forms";
    std::string password = "pop-secret";
    PeerProcess process;
    // Puts a mail into the user's maildir (as the delivery agent would); returns its file name.
    std::string Deliver(const std::string& message_bytes);
    std::filesystem::path Maildir() const;
    std::size_t MailCount() const;  // mails still in the maildir (new and cur)
};
std::unique_ptr<Pop3Peer> StartPop3Peer();
std::unique_ptr<Pop3Peer> StartPop3Peer(const Pop3PeerOptions& options);

// aiosmtpd writing each mail to a spool folder; AUTH LOGIN required when `with_auth`.
struct SmtpMail {
    std::string data;          // the message as received
    std::string mail_from;
    std::vector<std::string> rcpt_to;
    std::string auth_user;     // empty without a login
    bool tls = false;          // the mail came inside TLS
    std::string helo;          // the name the client gave in EHLO or HELO
};
struct SmtpPeerOptions {
    bool with_auth = false;
    PeerTls tls = PeerTls::None;             // STARTTLS offered, or TLS from the start
    int port = 0;                            // 0: a free port; a well-known one (465) is held under a PortLock
    std::vector<std::string> refuse_rcpt;    // refused with 550 at RCPT
    std::vector<std::string> refuse_data;    // refused with 554 after the data
};
struct SmtpPeer {
    PortLock port_lock;
    TempFolder folder;
    int port = 0;
    std::optional<TlsCertificates> certificates;
    std::string user = "sender";
    std::string password = "smtp-secret";
    bool with_auth = false;
    PeerProcess process;
    std::filesystem::path Spool() const { return folder / "spool"; }
    std::vector<SmtpMail> Mails() const;  // in order of arrival
    // "ehlo NAME tls=yes|no", "helo ...", "auth USER tls=yes|no", "rcpt ADDRESS", in order.
    std::vector<std::string> Commands() const;
};
std::unique_ptr<SmtpPeer> StartSmtpPeer(bool with_auth);
std::unique_ptr<SmtpPeer> StartSmtpPeer(const SmtpPeerOptions& options);

// pyftpdlib with one user whose home is `Root()`.
struct FtpPeer {
    TempFolder folder;
    int port = 0;
    std::string user = "site";
    std::string password = "ftp-secret";
    PeerProcess process;
    std::filesystem::path Root() const { return folder / "root"; }
    std::string Url(const std::string& path = "/") const;  // ftp://127.0.0.1:port/path (no credentials)
};
std::unique_ptr<FtpPeer> StartFtpPeer();

// `php -S` serving `DocumentRoot()`, with `ini` settings given as "-d" ("sendmail_path=...").
struct PhpServerOptions {
    std::vector<std::string> ini;
};
struct PhpServer {
    TempFolder folder;
    int port = 0;
    PeerProcess process;
    std::filesystem::path DocumentRoot() const { return folder / "www"; }
    std::string Url(const std::string& path = "/") const;
};
std::unique_ptr<PhpServer> StartPhpServer();
std::unique_ptr<PhpServer> StartPhpServer(const PhpServerOptions& options);

// The php.ini "sendmail_path" that delivers every mail() of a script into the peer's mailbox
// (tests/support/sendmail_standin.py).
std::string SendmailPathInto(const Pop3Peer& peer);

// A throwaway PostgreSQL cluster (initdb + pg_ctl, as the postgres user when we are root).
struct PostgresPeer {
    TempFolder folder;
    int port = 0;
    std::string run_as;  // empty: ourselves
    std::string bin_dir;
    ~PostgresPeer();
    // An ODBC connection string through psqlODBC for database "postgres" as user "postgres".
    std::string OdbcConnectionString() const;
};
std::unique_ptr<PostgresPeer> StartPostgresPeer();

// An ODBC connection string for a SQLite database file through the SQLite3 driver.
std::string SqliteOdbcConnectionString(const std::filesystem::path& database_file);

// A private Xvfb for a GUI test, set as DISPLAY for this process. Xvfb picks a free display number itself, so
// parallel tests (and other xvfb-run users on the machine) never share or race for one.
struct Display {
    std::string name;  // ":N"
    PeerProcess process;
};
std::unique_ptr<Display> EnsureDisplay();

// Saves the whole screen of DISPLAY as a PNG file (ImageMagick's import).
void SaveScreenshot(const std::filesystem::path& png_file);

// The folder that holds the peers' helper scripts.
std::filesystem::path SupportFolder();

}  // namespace test_support
