// The POP3 download against Dovecot and a scripted peer, and the mailin files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "mail/mail_client.h"
#include "mail/mailin_files.h"
#include "platform/process.h"
#include "platform/tcp_socket.h"
#include "tests/support/line_client.h"
#include "tests/support/peers.h"
#include "tests/support/scripted_peer.h"

namespace fs = std::filesystem;

namespace {

using namespace mail;
using test_support::PeerScript;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Runs each test in its own program folder.
class Pop3Download : public ::testing::Test {
protected:
    // Broken-pipe signals are ignored so a peer that closes mid-write cannot end the test process.
    // Mailin files go to the current folder, so each test switches to its own empty folder, and
    // TearDown switches back.
    void SetUp() override {
        platform::IgnoreBrokenPipeSignal();
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
    }
    void TearDown() override { fs::current_path(previous_); }
    bool Exists(const std::string& name) const { return fs::exists(folder_ / name); }
    std::string Read(const std::string& name) const { return ReadFileBytes(folder_ / name); }

    test_support::TempFolder folder_;
    fs::path previous_;
};

// A port of 0 means the peer's own port.
std::string HostOf(const test_support::Pop3Peer& peer, int port = 0) {
    return peer.host + ":" + std::to_string(port ? port : peer.port);
}

// Logs in on a separate line client, reading the greeting first, and returns the STAT reply, e.g.
// "+OK 0 0" for an empty mailbox.
std::string Stat(const test_support::Pop3Peer& peer) {
    test_support::LineClient client(peer.port);
    client.ReadLine();
    client.Command("USER " + peer.user);
    client.Command("PASS " + peer.password);
    std::string stat = client.Command("STAT");
    client.Command("QUIT");
    return stat;
}

// Each file holds the message as delivered plus the terminator line. The second message lacks a
// final line end, so "\r\n.\r\n" follows it, and its leading dots arrive as delivered. Afterwards
// the mailbox is empty and Pop3Mode is back to 0.
TEST_F(Pop3Download, StoresEveryMessageAsSentAndEmptiesTheMailbox) {
    auto peer = test_support::StartPop3Peer();
    const std::string first = "From: a@example.com\r\nSubject: one\r\n\r\nfirst\r\n\r\n";
    const std::string second = "From: a@example.com\r\nSubject: two\r\n\r\n.5 acres\r\n..two points";
    peer->Deliver(first);
    peer->Deliver(second);
    CMailClient client;
    ASSERT_EQ(client.DownloadPop3Mail(peer->user, peer->password, HostOf(*peer)), kMailOk);
    EXPECT_EQ(Read("mailin1.txt"), first + ".\r\n");
    EXPECT_EQ(Read("mailin2.txt"), second + "\r\n.\r\n");
    EXPECT_FALSE(Exists("mailin3.txt"));
    EXPECT_TRUE(Stat(*peer).starts_with("+OK 0 0")) << Stat(*peer);
    EXPECT_EQ(client.Pop3Mode, 0);
}

// New files take the lowest free numbers, here 2 and 4, and existing files keep their contents.
TEST_F(Pop3Download, NumbersFillTheGaps) {
    auto peer = test_support::StartPop3Peer();
    WriteFileBytes(folder_ / "mailin1.txt", "old one");
    WriteFileBytes(folder_ / "mailin3.txt", "old three");
    peer->Deliver("Subject: a\r\n\r\na\r\n");
    peer->Deliver("Subject: b\r\n\r\nb\r\n");
    CMailClient client;
    ASSERT_EQ(client.DownloadPop3Mail(peer->user, peer->password, HostOf(*peer)), kMailOk);
    EXPECT_EQ(Read("mailin1.txt"), "old one");
    EXPECT_EQ(Read("mailin2.txt"), "Subject: a\r\n\r\na\r\n.\r\n");
    EXPECT_EQ(Read("mailin3.txt"), "old three");
    EXPECT_EQ(Read("mailin4.txt"), "Subject: b\r\n\r\nb\r\n.\r\n");
}

// A wrong password gives kPasswordRefused with USER and PASS, or kPop3AuthRefused with
// UseAuthLogin set. Each block has its own client so no state carries over, and only the last,
// correct login empties the mailbox.
TEST_F(Pop3Download, LoginOutcomes) {
    auto peer = test_support::StartPop3Peer();
    peer->Deliver("Subject: a\r\n\r\na\r\n");
    {
        CMailClient client;
        EXPECT_EQ(client.DownloadPop3Mail(peer->user, "wrong", HostOf(*peer)), kPasswordRefused);
        EXPECT_EQ(client.Pop3Mode, 0);
        EXPECT_FALSE(Exists("mailin1.txt"));
    }
    {
        CMailClient client;
        client.UseAuthLogin = 1;
        EXPECT_EQ(client.DownloadPop3Mail(peer->user, "wrong", HostOf(*peer)), kPop3AuthRefused);
        EXPECT_FALSE(Exists("mailin1.txt"));
    }
    {
        CMailClient client;
        client.UseAuthLogin = 1;
        EXPECT_EQ(client.DownloadPop3Mail(peer->user, peer->password, HostOf(*peer)), kMailOk);
        EXPECT_TRUE(Exists("mailin1.txt"));
    }
    EXPECT_EQ(peer->MailCount(), 0u);
}

TEST_F(Pop3Download, AnEmptyMailboxWritesNothing) {
    PeerScript script;
    // Each Reply answers the next command: CAPA is refused, USER and PASS accepted, and STAT
    // reports no messages.
    script.Send("+OK ready\r\n")
        .Reply("-ERR no CAPA\r\n")
        .Reply("+OK\r\n")
        .Reply("+OK\r\n")
        .Reply("+OK 0 0\r\n")
        .Reply("+OK bye\r\n");
    auto peer = test_support::StartScriptedPeer(script);
    CMailClient client;
    EXPECT_EQ(client.DownloadPop3Mail("forms", "s3cret", "127.0.0.1:" + std::to_string(peer->port)), kMailOk);
    // After a zero count the client goes straight to QUIT, and "EOF" shows it then closed the
    // connection.
    EXPECT_EQ(peer->Received(),
              (std::vector<std::string>{"CAPA", "USER forms", "PASS s3cret", "STAT", "QUIT", "EOF"}));
    EXPECT_EQ(CountMailinFiles(), 0);
}

// The start of a scripted POP3 session holding two messages.
PeerScript TwoMessageSession() {
    // Answers CAPA (refused), USER, PASS and STAT (two messages), then the whole exchange for
    // message 1 up to its deletion, then the first reply for message 2; callers script the rest of
    // message 2.
    PeerScript script;
    script.Send("+OK ready\r\n")
        .Reply("-ERR\r\n")
        .Reply("+OK\r\n")
        .Reply("+OK\r\n")
        .Reply("+OK 2 200\r\n")
        .Reply("+OK 1 40\r\n")
        .Reply("+OK message follows\r\n")
        .Send("Subject: one\r\n\r\nbody\r\n.\r\n")
        .Reply("+OK deleted\r\n")
        .Reply("+OK 2 160\r\n");
    return script;
}

// The peer sends half of message 2 and closes. Message 1, stored and deleted before, stays; the
// partial message leaves no file and is never deleted on the server.
TEST_F(Pop3Download, ACutConnectionKeepsWhatWasStoredAndDeletesNothingElse) {
    PeerScript script = TwoMessageSession();
    script.Reply("+OK message follows\r\n").Send("Subject: two\r\n\r\nhalf of it").Close();
    auto peer = test_support::StartScriptedPeer(script);
    CMailClient client;
    EXPECT_EQ(client.DownloadPop3Mail("forms", "s3cret", "127.0.0.1:" + std::to_string(peer->port)), kFetchFailed);
    EXPECT_EQ(Read("mailin1.txt"), "Subject: one\r\n\r\nbody\r\n.\r\n");
    EXPECT_FALSE(Exists("mailin2.txt"));
    auto lines = peer->Received();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DELE 1"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "DELE 2"), lines.end());
}

TEST_F(Pop3Download, ASlowMessageArrivesWholeAndASilentOneFails) {
    PeerScript slow = TwoMessageSession();
    slow.Reply("+OK message follows\r\n");
    for (int i = 0; i < 6; ++i) slow.Send("line " + std::to_string(i) + "\r\n").Sleep(500);
    slow.Send(".\r\n").Reply("+OK deleted\r\n").Reply("+OK bye\r\n");
    auto peer = test_support::StartScriptedPeer(slow);
    CMailClient client;
    client.socket.receive_limit = std::chrono::seconds(1);
    EXPECT_EQ(client.DownloadPop3Mail("forms", "s3cret", "127.0.0.1:" + std::to_string(peer->port)), kMailOk);
    EXPECT_EQ(Read("mailin2.txt"), "line 0\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\n.\r\n");

    PeerScript silent = TwoMessageSession();
    silent.Reply("+OK message follows\r\n").Send("line 0\r\n").Sleep(3000);
    auto quiet_peer = test_support::StartScriptedPeer(silent);
    CMailClient second;
    second.socket.receive_limit = std::chrono::seconds(1);
    EXPECT_EQ(second.DownloadPop3Mail("forms", "s3cret", "127.0.0.1:" + std::to_string(quiet_peer->port)),
              kFetchFailed);
    EXPECT_EQ(CountMailinFiles(), 3);  // mailin1 and 2 of the first session, mailin3 of this one
}

// The first client connects to the peer's pop3s port, the second to its plain port; both trust the
// peer's CA through ScopedTrustedCa.
TEST_F(Pop3Download, TlsWhenTheServerOffersIt) {
    test_support::Pop3PeerOptions options;
    options.tls = true;
    options.pop3s_port = kPop3sPort;
    auto peer = test_support::StartPop3Peer(options);
    test_support::ScopedTrustedCa trust(peer->certificates->ca_file);
    peer->Deliver("Subject: a\r\n\r\na\r\n");
    CMailClient client;
    EXPECT_EQ(client.DownloadPop3Mail(peer->user, peer->password, "127.0.0.1:995"), kMailOk);
    EXPECT_EQ(Read("mailin1.txt"), "Subject: a\r\n\r\na\r\n.\r\n");
    peer->Deliver("Subject: b\r\n\r\nb\r\n");
    CMailClient stls;
    EXPECT_EQ(stls.DownloadPop3Mail(peer->user, peer->password, HostOf(*peer)), kMailOk);
    EXPECT_TRUE(Exists("mailin2.txt"));
}

// The peer refuses plaintext logins. With TLS offered the client logs in; without TLS the USER
// command is refused, giving kUserRefused.
TEST_F(Pop3Download, PlainTextLoginsRefusedOutsideTls) {
    for (bool tls : {true, false}) {
        SCOPED_TRACE(tls ? "with STLS" : "without TLS");
        test_support::Pop3PeerOptions options;
        options.listen = "127.0.0.2";
        options.tls = tls;
        options.disable_plaintext_auth = true;
        auto peer = test_support::StartPop3Peer(options);
        std::optional<test_support::ScopedTrustedCa> trust;
        if (tls) trust.emplace(peer->certificates->ca_file);
        CMailClient client;
        EXPECT_EQ(client.DownloadPop3Mail(peer->user, peer->password, HostOf(*peer)), tls ? kMailOk : kUserRefused)
            << ReadFileBytes(peer->folder / "dovecot.log");
    }
}

// The trusted CA belongs to other certificates, so the connection fails with kNoConnection before
// any login; the message stays on the server and no file is written.
TEST_F(Pop3Download, UntrustedCertificateStopsBeforeTheLogin) {
    test_support::Pop3PeerOptions options;
    options.tls = true;
    auto peer = test_support::StartPop3Peer(options);
    peer->Deliver("Subject: a\r\n\r\na\r\n");
    test_support::TempFolder other;
    test_support::ScopedTrustedCa trust(test_support::MakeTlsCertificates(other.path()).ca_file);
    CMailClient client;
    EXPECT_EQ(client.DownloadPop3Mail(peer->user, peer->password, HostOf(*peer)), kNoConnection);
    EXPECT_EQ(peer->MailCount(), 1u);
    EXPECT_EQ(CountMailinFiles(), 0);
}

// After fork, both processes create 50 files each in the same folder. The child leaves through
// _exit, so the copy skips atexit handlers and static destructors.
TEST_F(Pop3Download, TwoProcessesCreatingMailinFilesNeverShareOne) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* writer = child == 0 ? "child" : "parent";
    bool ok = true;
    for (int i = 0; i < 50; ++i) {
        auto file = CreateNextMailinFile();
        ok = ok && file && file->WriteAll(writer);
    }
    if (child == 0) _exit(ok ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int parent = 0, children = 0;
    // Each of files 1 to 100 must hold exactly "parent" or "child", and 50 of each with 100 files
    // in all shows that no file was shared or overwritten.
    for (int n = 1; n <= 100; ++n) {
        std::string text = Read("mailin" + std::to_string(n) + ".txt");
        parent += text == "parent";
        children += text == "child";
    }
    EXPECT_EQ(parent, 50);
    EXPECT_EQ(children, 50);
    EXPECT_EQ(CountMailinFiles(), 100);
}

// Counting matches "mailin" names in any case (MAILIN3.TXT counts) but not ".mailin9.txt" or
// "mailinx.dat", so three files count.
TEST_F(Pop3Download, OpenNextSkipsHiddenAndBusyFiles) {
    WriteFileBytes(folder_ / ".mailin9.txt", "hidden");
    WriteFileBytes(folder_ / "mailin1.txt", "held");
    WriteFileBytes(folder_ / "mailin2.txt", "free");
    WriteFileBytes(folder_ / "MAILIN3.TXT", "also free");
    WriteFileBytes(folder_ / "mailinx.dat", "other");
    EXPECT_EQ(CountMailinFiles(), 3);  // ".mailin9.txt" begins with a point, which "mailin*" does not match
    // A foreign program holds mailin1.txt with a classic POSIX lock.
    test_support::PeerProcess holder(
        "lock holder",
        {"/usr/bin/python3", "-c",
         "import fcntl,sys,time\nf=open(sys.argv[1],'r+')\nfcntl.lockf(f,fcntl.LOCK_EX)\n"
         "open(sys.argv[1]+'.held','w').close()\ntime.sleep(60)\n",
         (folder_ / "mailin1.txt").string()},
        folder_ / "holder.log");
    // Waits up to about ten seconds (1000 × 10 ms) for the marker file, which the helper creates
    // only after taking the lock, so the cursor runs while mailin1.txt is locked.
    for (int i = 0; i < 1000 && !Exists("mailin1.txt.held"); ++i) usleep(10000);
    ASSERT_TRUE(Exists("mailin1.txt.held")) << holder.Log();
    MailinFileCursor cursor;
    std::string name;
    std::vector<std::string> opened;
    // The loop opens files until none is left, skipping mailin1.txt because of the foreign lock;
    // at the end the cursor holds no names.
    while (auto file = OpenNextMailinFile(cursor, name)) {
        std::string bytes;
        EXPECT_TRUE(file->ReadAll(bytes));
        opened.push_back(name + "=" + bytes);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"mailin2.txt=free", "MAILIN3.TXT=also free"}));
    EXPECT_EQ(cursor.names.size(), 0u);
}

}  // namespace
