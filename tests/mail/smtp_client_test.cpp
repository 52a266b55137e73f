// SMTP conversations against aiosmtpd and a scripted peer: logins, refusals, the wire order and TLS.
#include <gtest/gtest.h>

#include <algorithm>

#include "mail/mail_client.h"
#include "platform/process.h"
#include "platform/tcp_socket.h"
#include "tests/support/peers.h"
#include "tests/support/scripted_peer.h"

namespace {

using namespace mail;
using test_support::PeerScript;
using test_support::PeerTls;
using test_support::SmtpPeerOptions;

const std::string kFrom = "office@example.com";
const std::string kTo = "ann@example.com";

// Points the client at the peer, then sends with the peer's credentials; the final 1 is the number
// of tries (one try makes ten connection attempts, see
// AClosedPortCostsTenConnectionAttemptsPerTry).
int Send(CMailClient& client, const test_support::SmtpPeer& peer, const std::string& to = kTo,
         const std::string& body = "Thank you.\r\n", const std::string& file = "", bool html = false) {
    client.Port = peer.port;
    return client.SendMessage("127.0.0.1", peer.user, peer.password, kFrom, to, "Your form", body, file, html, 1);
}

// True if any line starts with the prefix, so callers can match a command without its arguments.
bool Contains(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

TEST(SmtpClient, SendsWithoutALoginAndNamesTheClient) {
    auto peer = test_support::StartSmtpPeer(false);
    CMailClient client;
    ASSERT_EQ(Send(client, *peer), kMailOk) << peer->process.Log();
    auto mails = peer->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mail_from, kFrom);
    EXPECT_EQ(mails[0].rcpt_to, std::vector<std::string>{kTo});
    EXPECT_NE(mails[0].data.find("Subject: Your form\r\n"), std::string::npos);
    EXPECT_NE(mails[0].data.find("\r\n\r\nThank you.\r\n"), std::string::npos);
    EXPECT_TRUE(mails[0].helo == "[127.0.0.1]" || mails[0].helo.find('.') != std::string::npos) << mails[0].helo;
    EXPECT_FALSE(mails[0].tls);
}

// The login flags decide whether the client logs in; each case expects one outcome code.
TEST(SmtpClient, LoginOutcomes) {
    struct Case {
        const char* what;
        bool server_requires_login;
        int use_auth_login, use_user_pass;
        std::string password;  // empty: the right one
        // A refused login is reported as kGreetingRefused; sending without a login to a server
        // that needs one fails later, as kEnvelopeRefused.
        int expected;
    } cases[] = {
        {"AUTH LOGIN, right password", true, 1, 0, "", kMailOk},
        {"AUTH LOGIN, wrong password", true, 1, 0, "wrong", kGreetingRefused},
        {"UseUserPass alone logs in with AUTH LOGIN", true, 0, 1, "", kMailOk},
        {"both flags", true, 1, 1, "", kMailOk},
        {"no login where one is required", true, 0, 0, "", kEnvelopeRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = test_support::StartSmtpPeer(c.server_requires_login);
        // Changing the peer copy's password changes only what the client sends, since Send reads
        // it from here; the server keeps the right one.
        if (!c.password.empty()) peer->password = c.password;
        CMailClient client;
        client.UseAuthLogin = c.use_auth_login;
        client.UseUserPass = c.use_user_pass;
        EXPECT_EQ(Send(client, *peer), c.expected);
        EXPECT_EQ(peer->Mails().size(), c.expected == kMailOk ? 1u : 0u);
        if (c.expected == kMailOk) {
            // Every accepted mail must carry the peer's login name.
            EXPECT_EQ(peer->Mails()[0].auth_user, "sender");
        }
    }
}

// A refusal at RCPT gives kEnvelopeRefused and one after the data gives kMessageRefused; neither
// mail is stored.
TEST(SmtpClient, RefusalsAtRcptAndAfterTheDataAreReported) {
    SmtpPeerOptions options;
    options.refuse_rcpt = {"nobody@example.com"};
    options.refuse_data = {"spam@example.com"};
    auto peer = test_support::StartSmtpPeer(options);
    CMailClient client;
    EXPECT_EQ(Send(client, *peer, "nobody@example.com"), kEnvelopeRefused);
    EXPECT_EQ(Send(client, *peer, "spam@example.com"), kMessageRefused);
    EXPECT_TRUE(peer->Mails().empty());
}

TEST(SmtpClient, AnAddressThatIsNotOneAddressNeverReachesTheServer) {
    auto peer = test_support::StartSmtpPeer(false);
    // Addresses with CR LF, two addresses, no @, angle brackets, or an empty string must all be
    // refused before anything is sent for them.
    for (std::string to : {"a@b>\r\nRSET", "a@b c@d", "nobody", "<a@b>", ""}) {
        CMailClient client;
        EXPECT_EQ(Send(client, *peer, to), kEnvelopeRefused) << to;
    }
    CMailClient client;
    client.Port = peer->port;
    // The sender address holds a bare CR and is refused the same way.
    EXPECT_EQ(client.SendMessage("127.0.0.1", "", "", "x@y\rDATA", kTo, "s", "b", "", false, 1), kEnvelopeRefused);
    // No RCPT command was recorded for any of these, so nothing reached the envelope.
    EXPECT_FALSE(Contains(peer->Commands(), "rcpt "));
    EXPECT_TRUE(peer->Mails().empty());
}

// A lone "." line in the body would end the data early, and the following "QUIT" would be taken as
// a command; the whole text must arrive as one mail.
TEST(SmtpClient, BodyLinesCannotEndTheData) {
    auto peer = test_support::StartSmtpPeer(false);
    CMailClient client;
    ASSERT_EQ(Send(client, *peer, kTo, "first\r\n.\r\nQUIT\r\n.end\r\n"), kMailOk);
    auto mails = peer->Mails();
    ASSERT_EQ(mails.size(), 1u);
    // aiosmtpd undoes the doubled points: the text arrives as written.
    EXPECT_NE(mails[0].data.find("\r\nfirst\r\n.\r\nQUIT\r\n.end\r\n"), std::string::npos) << mails[0].data;
}

TEST(SmtpClient, HtmlMailDecodesToTheFileExactly) {
    auto peer = test_support::StartSmtpPeer(false);
    test_support::TempFolder folder;
    // Python's decoder gives line ends as LF, so the file is written with LF line ends.
    std::string html = "<p>a=b</p>\n" + std::string(100, 'x') + "\n." + std::string(70, 'y') + ".z \nend\t\nx";
    test_support::WriteFileBytes(folder / "page.htm", html);
    CMailClient client;
    ASSERT_EQ(Send(client, *peer, kTo, "", (folder / "page.htm").string(), true), kMailOk);
    auto mails = peer->Mails();
    ASSERT_EQ(mails.size(), 1u);
    test_support::WriteFileBytes(folder / "mail.eml", mails[0].data);
    std::string decoded;
    // Python's email package decodes the first text/html part and writes its bytes to stdout,
    // which is captured in decoded.
    auto result = platform::RunProcessCapture(
        {"/usr/bin/python3", "-c",
         "import email,sys\n"
         "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
         "p=[x for x in m.walk() if x.get_content_type()=='text/html'][0]\n"
         "sys.stdout.buffer.write(p.get_payload(decode=True))\n",
         (folder / "mail.eml").string()},
        decoded);
    ASSERT_EQ(result.exit_status, 0) << decoded;
    EXPECT_EQ(decoded, html);
}

TEST(SmtpClient, AttachmentMailCarriesTheFileInBase64) {
    auto peer = test_support::StartSmtpPeer(false);
    test_support::TempFolder folder;
    std::string bytes;
    // Since 7 and 256 share no factor, i * 7 wrapped to a byte runs through all 256 values within
    // the first 256 steps, so every byte value is in the file.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
    test_support::WriteFileBytes(folder / "report.pdf", bytes);
    CMailClient client;
    ASSERT_EQ(Send(client, *peer, kTo, "See the report.", (folder / "report.pdf").string()), kMailOk);
    test_support::WriteFileBytes(folder / "mail.eml", peer->Mails().at(0).data);
    std::string decoded;
    platform::RunProcessCapture({"/usr/bin/python3", "-c",
                                 "import email,sys\n"
                                 "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                                 "p=[x for x in m.walk() if x.get_filename()=='report.pdf'][0]\n"
                                 "sys.stdout.buffer.write(p.get_payload(decode=True))\n",
                                 (folder / "mail.eml").string()},
                                decoded);
    EXPECT_EQ(decoded, bytes);
}

// One try makes ten connection attempts, and 0 tries makes 50. The connector is wrapped only to
// count calls and then makes the real connection.
TEST(SmtpClient, AClosedPortCostsTenConnectionAttemptsPerTry) {
    int closed_port = test_support::FreePort();
    for (auto [tries, attempts] : {std::pair{1, 10}, std::pair{0, 50}}) {
        CMailClient client;
        int count = 0;
        client.socket.connector = [&](const std::string& host, int port, const std::function<bool()>& give_up,
                                      int& error) {
            ++count;
            return platform::ConnectTcp(host, port, give_up, error);
        };
        client.Port = closed_port;
        EXPECT_EQ(client.SendMessage("127.0.0.1", "", "", kFrom, kTo, "s", "b", "", false, tries), kNoConnection);
        EXPECT_EQ(count, attempts);
        // The client's socket keeps a nonzero error from its last connection attempt.
        EXPECT_NE(client.socket.LastConnectError(), 0);
    }
}

// The scripted peer's lines of a working SMTP conversation after the greeting.
PeerScript& AnswerConversation(PeerScript& script) {
    // The script's replies follow the order the client must send in; each Reply answers one line
    // in turn.
    return script.Reply("250 ok\r\n")          // EHLO
        .Reply("250 ok\r\n")                  // MAIL FROM
        .Reply("250 ok\r\n")                  // RCPT TO
        .Reply("354 go on\r\n")               // DATA
        .Read(5)                              // the plain layout's headers and empty line
        .Read(3)                              // body, empty line, "."
        .Send("250 queued\r\n")
        .Reply("221 bye\r\n");
}

TEST(SmtpWireOrder, NothingIsSentBeforeTheGreeting) {
    PeerScript script;
    // The greeting comes 300 ms late; the test expects no received line to start with "EARLY" and
    // the first one to be EHLO.
    script.Sleep(300).Quiet().Send("220 late.example.com\r\n");
    auto peer = test_support::StartScriptedPeer(AnswerConversation(script));
    CMailClient client;
    client.Port = peer->port;
    EXPECT_EQ(client.SendMessage("127.0.0.1", "", "", kFrom, kTo, "s", "body", "", false, 1), kMailOk);
    auto lines = peer->Received();
    EXPECT_FALSE(Contains(lines, "EARLY")) << lines.front();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("EHLO "));
}

TEST(SmtpWireOrder, AGreetingSplitOverTwoReceivesIsReadWhole) {
    PeerScript script;
    // The greeting arrives in two pieces 100 ms apart; the client must read until CR LF before it
    // goes on.
    script.Send("220 exa").Sleep(100).Send("mple\r\n");
    auto peer = test_support::StartScriptedPeer(AnswerConversation(script));
    CMailClient client;
    client.Port = peer->port;
    EXPECT_EQ(client.SendMessage("127.0.0.1", "", "", kFrom, kTo, "s", "body", "", false, 1), kMailOk);
    auto lines = peer->Received();
    EXPECT_TRUE(Contains(lines, "MAIL FROM:<office@example.com>"));
    EXPECT_TRUE(Contains(lines, "QUIT"));
}

TEST(SmtpWireOrder, MultiLineRepliesAreReadToTheirLastLine) {
    PeerScript script;
    // Lines with "-" after the code continue a reply, and only the line with a space ends it; the
    // EHLO reply is split by a 50 ms pause, and 251 for RCPT still counts as success.
    script.Send("220-first\r\n220-second\r\n220 last\r\n")
        .Read()
        .Send("250-mail.example.com\r\n250-SIZE 100\r\n")
        .Sleep(50)
        .Send("250 HELP\r\n")
        .Reply("250 ok\r\n")
        .Reply("251 will forward\r\n")
        .Reply("354 go on\r\n")
        .Read(8)
        .Send("250 queued\r\n")
        .Reply("221 bye\r\n");
    auto peer = test_support::StartScriptedPeer(script);
    CMailClient client;
    client.Port = peer->port;
    EXPECT_EQ(client.SendMessage("127.0.0.1", "", "", kFrom, kTo, "s", "body", "", false, 1), kMailOk);
}

TEST(SmtpWireOrder, HeloAfterAnEhloRefusalAndQuitAfterAGreetingRefusal) {
    PeerScript helo;
    // After 502 to EHLO the client sends HELO, and the conversation's first reply answers it.
    helo.Send("220 old\r\n").Reply("502 no EHLO\r\n");
    AnswerConversation(helo);  // the HELO takes the place of EHLO
    auto peer = test_support::StartScriptedPeer(helo);
    CMailClient client;
    client.Port = peer->port;
    EXPECT_EQ(client.SendMessage("127.0.0.1", "", "", kFrom, kTo, "s", "body", "", false, 1), kMailOk);
    EXPECT_TRUE(Contains(peer->Received(), "HELO "));

    PeerScript busy;
    // A 554 greeting makes the client send QUIT and close: exactly QUIT then EOF is received, and
    // the result is kGreetingRefused.
    busy.Send("554 no service\r\n").Reply("221 bye\r\n");
    auto refusing = test_support::StartScriptedPeer(busy);
    CMailClient second;
    second.Port = refusing->port;
    EXPECT_EQ(second.SendMessage("127.0.0.1", "", "", kFrom, kTo, "s", "body", "", false, 1), kGreetingRefused);
    EXPECT_EQ(refusing->Received(), (std::vector<std::string>{"QUIT", "EOF"}));
}

TEST(SmtpWireOrder, ASilentServerGivesUpAtTheLimit) {
    PeerScript script;
    // The peer stays silent for 5 s, longer than the 1 s receive limit set below.
    script.Sleep(5000);
    auto peer = test_support::StartScriptedPeer(script);
    CMailClient client;
    client.socket.receive_limit = std::chrono::seconds(1);
    int waits = 0;
    client.socket.wait_callback = [&] { ++waits; };
    client.Port = peer->port;
    EXPECT_EQ(client.SendMessage("127.0.0.1", "", "", kFrom, kTo, "s", "body", "", false, 1), kGreetingRefused);
    EXPECT_GE(waits, 5);  // every slice of at most 100 ms called back
}

class SmtpTls : public ::testing::Test {
protected:
    // Ignoring the broken-pipe signal lets a write to a connection the peer has closed fail as an
    // error instead of ending the test process.
    void SetUp() override { platform::IgnoreBrokenPipeSignal(); }
};

TEST_F(SmtpTls, StartTlsWhenOfferedAndLogsInInsideIt) {
    SmtpPeerOptions options;
    options.with_auth = true;
    options.tls = PeerTls::StartTls;
    auto peer = test_support::StartSmtpPeer(options);
    // Trusting the peer's own CA lets the certificate check pass.
    test_support::ScopedTrustedCa trust(peer->certificates->ca_file);
    CMailClient client;
    client.UseAuthLogin = 1;
    ASSERT_EQ(Send(client, *peer), kMailOk) << peer->process.Log();
    auto mails = peer->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    // The login must happen only inside TLS: the peer records it with tls=yes and never with
    // tls=no.
    EXPECT_TRUE(Contains(peer->Commands(), "auth sender tls=yes"));
    EXPECT_FALSE(Contains(peer->Commands(), "auth sender tls=no"));
}

TEST_F(SmtpTls, AnUntrustedCertificateStopsBeforeTheLogin) {
    SmtpPeerOptions options;
    options.with_auth = true;
    options.tls = PeerTls::StartTls;
    auto peer = test_support::StartSmtpPeer(options);
    test_support::TempFolder other;
    auto other_ca = test_support::MakeTlsCertificates(other.path());
    // Trusting only an unrelated CA makes the peer's certificate fail the check; the client must
    // stop with kNoConnection before any login or mail.
    test_support::ScopedTrustedCa trust(other_ca.ca_file);
    CMailClient client;
    client.UseAuthLogin = 1;
    EXPECT_EQ(Send(client, *peer), kNoConnection);
    EXPECT_FALSE(Contains(peer->Commands(), "auth "));
    EXPECT_TRUE(peer->Mails().empty());
}

TEST_F(SmtpTls, ImplicitTlsOnPort465) {
    SmtpPeerOptions options;
    options.tls = PeerTls::Implicit;
    // The client is given only the port; on kSmtpsPort the mail must arrive over TLS with no
    // STARTTLS option set.
    options.port = kSmtpsPort;
    auto peer = test_support::StartSmtpPeer(options);
    test_support::ScopedTrustedCa trust(peer->certificates->ca_file);
    CMailClient client;
    ASSERT_EQ(Send(client, *peer), kMailOk) << peer->process.Log();
    ASSERT_EQ(peer->Mails().size(), 1u);
    EXPECT_TRUE(peer->Mails()[0].tls);
}

}  // namespace
