// One conversation with a mail server: SMTP sending in three layouts, and the POP3 login and download.
// Replies are read whole, one per command, after the greeting; TLS is used whenever the server offers it.
#pragma once

#include <string>
#include <string_view>

#include "mail/my_socket.h"

namespace mail {

// Result codes of a conversation.
inline constexpr int kMailOk = 0;
inline constexpr int kNoConnection = -1;          // also a failed TLS upgrade, handshake or verification
inline constexpr int kGreetingRefused = -2;       // SMTP: no greeting or HELO/EHLO refused; AUTH LOGIN refused
inline constexpr int kPasswordRefused = -3;       // POP3 PASS
inline constexpr int kEnvelopeRefused = -5;       // MAIL FROM or RCPT TO, or an address that is not one address
inline constexpr int kPop3AuthRefused = -6;       // POP3 AUTH LOGIN
inline constexpr int kMessageRefused = -7;        // DATA, the message or its final "."
inline constexpr int kUserRefused = -21;          // POP3 greeting (USER/PASS) or USER
inline constexpr int kEhloRefused = -30;          // SMTP AUTH LOGIN mode: greeting or EHLO
inline constexpr int kFetchFailed = -1000;        // POP3 download: a message not fetched or not stored

inline constexpr int kPop3Port = 110;
inline constexpr int kSmtpsPort = 465;
inline constexpr int kPop3sPort = 995;

// "mail.example.com:995" or "[::1]:1110" into host and port; `default_port` when no port is given.
void SplitHostAndPort(std::string_view text, int default_port, std::string& host, int& port);

class CMailClient {
public:
    CMySocket socket;
    int UseUserPass = 0;   // log in (SMTP: AUTH LOGIN; POP3: USER and PASS)
    int UseAuthLogin = 0;  // log in with AUTH LOGIN
    int Port = 25;         // the port of SendMessage
    int Pop3Mode = 0;      // set by DownloadPop3Mail for its own duration
    std::string ExtraHeaders;  // header lines, each ended by CR LF, of the plain layout

    // One whole SMTP reply (continuation lines up to the last "NNN " line): its code, -1 when none came.
    int ReadReplyCode();
    // One POP3 status line: true when it begins "+OK".
    bool ReadPop3Ok();
    // One whole reply: 1 when it holds `success`, 0 otherwise (`failure` included).
    int WaitForReply(std::string_view success, std::string_view failure);
    int SmtpQuit();
    bool Pop3Quit();
    void QuitAndClose(bool pop3);

    // Connects (port 0: the port in `host`, else 110), then greets and logs in as the flags say.
    int Login(const std::string& user, const std::string& password, const std::string& host, int port);
    int SendMessage(const std::string& host, const std::string& user, const std::string& password,
                    const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& body, const std::string& file_path, bool html, int tries);
    int SendOneMessage(const std::string& to, const std::string& subject, const std::string& from,
                       const std::string& body, const std::string& file_path, bool html);
    // Stores every message of the mailbox in its own "mailin%d.txt" and deletes it on the server.
    int DownloadPop3Mail(const std::string& user, const std::string& password, const std::string& host);

    // The text of the last reply read (all its lines).
    const std::string& LastReply() const { return last_reply_; }

private:
    bool SendLine(std::string_view line);
    int LoginSmtp(const std::string& user, const std::string& password, const std::string& host);
    int LoginPop3(const std::string& user, const std::string& password, const std::string& host);
    // EHLO (HELO after a 5xx when `allow_helo`); true when the server accepted one of them.
    bool Greet(bool allow_helo, bool& extended);
    std::string ClientName() const;
    bool FetchPop3Message(int number);

    std::string last_reply_;
};

}  // namespace mail
