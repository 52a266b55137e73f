// The mail peers start and hold one real conversation each.
#include <algorithm>
#include <cstring>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/line_client.h"
#include "tests/support/peers.h"

namespace {

using test_support::LineClient;

// Both mails are queued before the client connects, so STAT must count 2; the space after the 2
// keeps a count such as 20 from passing.
TEST(Pop3Peer, LogsInAndCountsDeliveredMail) {
    auto pop3 = test_support::StartPop3Peer();
    pop3->Deliver("From: a@example.com\r\nSubject: one\r\n\r\nfirst\r\n");
    pop3->Deliver("From: a@example.com\r\nSubject: two\r\n\r\nsecond\r\n");

    LineClient client(pop3->port);
    // The server speaks first, so its greeting is read here and each later Command is paired with
    // its own reply.
    EXPECT_TRUE(client.ReadLine().starts_with("+OK"));
    EXPECT_TRUE(client.Command("USER " + pop3->user).starts_with("+OK"));
    EXPECT_TRUE(client.Command("PASS " + pop3->password).starts_with("+OK"));
    std::string stat = client.Command("STAT");
    EXPECT_TRUE(stat.starts_with("+OK 2 ")) << stat;
    EXPECT_TRUE(client.Command("DELE 1").starts_with("+OK"));
    EXPECT_TRUE(client.Command("QUIT").starts_with("+OK"));
}

TEST(Pop3Peer, RefusesAWrongPassword) {
    auto pop3 = test_support::StartPop3Peer();
    LineClient client(pop3->port);
    client.ReadLine();
    // The USER reply is not checked; only the refusal of the password matters.
    client.Command("USER " + pop3->user);
    EXPECT_TRUE(client.Command("PASS wrong").starts_with("-ERR"));
}

// Holds the mail text and how many of its bytes curl has taken so far.
struct UploadSource {
    std::string data;
    size_t offset = 0;
};

// curl's read callback copies at most size*count bytes from offset onward and advances offset.
// Once offset reaches the end it returns 0, which tells curl the message is complete.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<UploadSource*>(user);
    size_t n = std::min(size * count, source->data.size() - source->offset);
    std::memcpy(buffer, source->data.data() + source->offset, n);
    source->offset += n;
    return n;
}

TEST(SmtpPeer, ReceivesAMailAfterAuthLogin) {
    auto smtp = test_support::StartSmtpPeer(true);
    UploadSource source{"From: office@example.com\r\nTo: ann@example.com\r\nSubject: test\r\n\r\nHello\r\n"};

    CURL* curl = curl_easy_init();
    curl_slist* recipients = curl_slist_append(nullptr, "<ann@example.com>");
    curl_easy_setopt(curl, CURLOPT_URL, ("smtp://127.0.0.1:" + std::to_string(smtp->port)).c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, smtp->user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, smtp->password.c_str());
    // Makes curl authenticate with the LOGIN mechanism.
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<office@example.com>");
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    CURLcode result = curl_easy_perform(curl);
    // The list and handle are freed before the assertion, since a failing ASSERT returns from the
    // test at once.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    ASSERT_EQ(result, CURLE_OK) << curl_easy_strerror(result) << "\n" << smtp->process.Log();

    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].auth_user, smtp->user);
    // The envelope sender is recorded without its angle brackets.
    EXPECT_EQ(mails[0].mail_from, "office@example.com");
    ASSERT_EQ(mails[0].rcpt_to.size(), 1u);
    EXPECT_EQ(mails[0].rcpt_to[0], "ann@example.com");
    EXPECT_NE(mails[0].data.find("Subject: test"), std::string::npos);
}

TEST(SmtpPeer, WithoutAuthAcceptsAMailAtOnce) {
    auto smtp = test_support::StartSmtpPeer(false);
    LineClient client(smtp->port);
    EXPECT_TRUE(client.ReadLine().starts_with("220"));
    client.Send("EHLO test");
    std::string line;
    // EHLO answers with several lines: those starting "250-" continue the reply, and the first
    // other line ends it.
    do line = client.ReadLine(); while (line.starts_with("250-"));
    EXPECT_TRUE(client.Command("MAIL FROM:<a@example.com>").starts_with("250"));
    EXPECT_TRUE(client.Command("RCPT TO:<b@example.com>").starts_with("250"));
    EXPECT_TRUE(client.Command("DATA").starts_with("354"));
    // The line holding a single dot ends the DATA section, after which the peer answers 250.
    client.Send("Subject: plain\r\n\r\nbody\r\n.");
    EXPECT_TRUE(client.ReadLine().starts_with("250"));
    client.Command("QUIT");
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    // No AUTH was sent, so no user is recorded.
    EXPECT_EQ(mails[0].auth_user, "");
}

}  // namespace
