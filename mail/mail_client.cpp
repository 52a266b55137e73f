/*
 * Drives one SMTP or POP3 conversation over the client's socket. Login connects, starts TLS at
 * once on the implicit-TLS ports, then hands over to LoginSmtp or LoginPop3 as Pop3Mode says. Each
 * command is one SendLine followed by one reply read, ReadReplyCode for multi-line SMTP replies or
 * ReadPop3Ok for one POP3 status line; both leave the text in last_reply_, which is scanned for
 * STARTTLS. SendMessage repeats Login plus SendOneMessage up to the given number of tries, closing
 * the socket between attempts, and failures come back as the header's negative result codes.
 */
#include "mail/mail_client.h"

#include <cctype>
#include <unistd.h>

#include "foundation/base64.h"
#include "foundation/whole_file.h"
#include "mail/envelope_address.h"
#include "mail/mail_date.h"
#include "mail/message_layouts.h"
#include "mail/smtp_data_writer.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"

namespace mail {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// True when one line of a multi-line reply names `keyword` as its first word ("250-STARTTLS", "STLS").
bool ListsCapability(std::string_view reply, std::string_view keyword, std::size_t skip) {
    while (!reply.empty()) {
        std::size_t end = reply.find('\n');
        std::string_view line = reply.substr(0, end);
        if (line.size() > skip) {
            line.remove_prefix(skip);
            // The word ends at the first blank or CR, so "SIZE 1000" compares as "SIZE" and
            // "STLS\r" as "STLS", ignoring case.
            if (platform::EqualsNoCase(line.substr(0, line.find_first_of(" \r")), keyword)) return true;
        }
        if (end == std::string_view::npos) break;
        reply.remove_prefix(end + 1);
    }
    return false;
}

// The last line of an SMTP reply has a blank (or nothing) after its code; the others a "-".
bool IsLastSmtpLine(std::string_view line) { return line.size() < 4 || line[3] != '-'; }


}  // namespace

// A port is taken only after the last colon, and only as one to five digits from 1 to 65535;
// otherwise host stays the whole text and port the default. Examples: "[::1]:1110" gives "::1" and
// 1110; "::1" keeps the default because its name part holds colons; "host:0" keeps host "host:0"
// and the default port.
void SplitHostAndPort(std::string_view text, int default_port, std::string& host, int& port) {
    host = std::string(text);
    port = default_port;
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return;
    std::string_view digits = text.substr(colon + 1);
    std::string_view name = text.substr(0, colon);
    bool bracketed = name.size() >= 2 && name.front() == '[' && name.back() == ']';
    // A bare IPv6 address has colons of its own and no port.
    if (!bracketed && name.find(':') != std::string_view::npos) return;
    if (digits.empty() || digits.size() > 5) return;
    int value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return;
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > 65535) return;
    host = std::string(bracketed ? name.substr(1, name.size() - 2) : name);
    port = value;
}

bool CMailClient::SendLine(std::string_view line) { return socket.SendText(std::string(line) + "\r\n"); }

// Every line is appended to last_reply_, but the code comes from the last line only; a failed read
// or a reply not starting with three digits yields -1.
int CMailClient::ReadReplyCode() {
    last_reply_.clear();
    std::string line;
    for (;;) {
        if (socket.ReadLine(line) <= 0) return -1;
        last_reply_ += line;
        if (IsLastSmtpLine(line)) break;
    }
    if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2]))) {
        return -1;
    }
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool CMailClient::ReadPop3Ok() {
    last_reply_.clear();
    if (socket.ReadLine(last_reply_) <= 0) return false;
    return StartsWith(last_reply_, "+OK");
}

// Whether the read succeeded is not checked; the result depends only on finding `success` anywhere
// in last_reply_.
int CMailClient::WaitForReply(std::string_view success, std::string_view /*failure*/) {
    if (Pop3Mode) {
        ReadPop3Ok();
    } else {
        ReadReplyCode();
    }
    return last_reply_.find(success) != std::string::npos ? 1 : 0;
}

int CMailClient::SmtpQuit() {
    if (!SendLine("QUIT")) return 0;
    return WaitForReply("221 ", "521 ");
}

bool CMailClient::Pop3Quit() { return SendLine("QUIT") && ReadPop3Ok(); }

void CMailClient::QuitAndClose(bool pop3) {
    if (pop3) {
        Pop3Quit();
    } else {
        SmtpQuit();
    }
    socket.Close();
}

std::string CMailClient::ClientName() const {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0 && std::string_view(name).find('.') != std::string_view::npos) {
        return name;
    }
    std::string literal = socket.LocalAddressLiteral();
    return literal.empty() ? "[127.0.0.1]" : literal;
}

bool CMailClient::Greet(bool allow_helo, bool& extended) {
    extended = false;
    if (!SendLine("EHLO " + ClientName())) return false;
    int code = ReadReplyCode();
    if (code == 250) {
        extended = true;
        return true;
    }
    // HELO is tried only when allowed and EHLO was refused with a 5xx; a 4xx or no reply (-1) ends
    // the greeting.
    if (!allow_helo || code < 500 || code > 599) return false;
    return SendLine("HELO " + ClientName()) && ReadReplyCode() == 250;
}

int CMailClient::Login(const std::string& user, const std::string& password, const std::string& host_text, int port) {
    std::string host = host_text;
    // With an explicit port the text is not parsed, so host_text is used as given.
    if (port == 0) SplitHostAndPort(host_text, kPop3Port, host, port);
    if (!socket.ConnectWithRetries(host, port)) return kNoConnection;
    // 465 and 995 are implicit-TLS ports, so TLS starts before any greeting is read.
    if (port == kSmtpsPort || port == kPop3sPort) {
        std::string error;
        if (!socket.StartTls(host, error)) {
            socket.Close();
            return kNoConnection;
        }
    }
    return Pop3Mode ? LoginPop3(user, password, host) : LoginSmtp(user, password, host);
}

int CMailClient::LoginSmtp(const std::string& user, const std::string& password, const std::string& host) {
    // On SMTP a login can only be AUTH LOGIN: USER and PASS are POP3 commands.
    const bool login = UseAuthLogin || UseUserPass;
    // In login mode a refusal only closes the socket and reports kEhloRefused; otherwise QUIT is
    // sent first and kGreetingRefused is returned.
    auto refuse = [&] {
        if (login) {
            socket.Close();
            return kEhloRefused;
        }
        QuitAndClose(false);
        return kGreetingRefused;
    };
    if (ReadReplyCode() != 220) return refuse();
    bool extended = false;
    // HELO is allowed only without login, as AUTH is an extension announced in the EHLO reply.
    if (!Greet(!login, extended)) return refuse();
    if (extended && !socket.IsTls() && ListsCapability(last_reply_, "STARTTLS", 4)) {
        std::string error;
        if (!SendLine("STARTTLS") || ReadReplyCode() != 220 || !socket.StartTls(host, error)) {
            socket.Close();
            return kNoConnection;
        }
        // The greeting is repeated over TLS because capabilities announced before STARTTLS no
        // longer count.
        if (!Greet(!login, extended)) return refuse();
    }
    if (!login) return kMailOk;
    // Nothing more is sent after a refusal.
    if (!SendLine("AUTH LOGIN") || ReadReplyCode() != 334 || !SendLine(foundation::Base64Encode(user)) ||
        ReadReplyCode() != 334 || !SendLine(foundation::Base64Encode(password)) || ReadReplyCode() != 235) {
        socket.Close();
        return kGreetingRefused;
    }
    return kMailOk;
}

int CMailClient::LoginPop3(const std::string& user, const std::string& password, const std::string& host) {
    const bool auth_login = UseAuthLogin != 0;
    // Which refusal code a bad greeting gives depends only on the login mode.
    if (!ReadPop3Ok()) {
        socket.Close();
        return auth_login ? kPop3AuthRefused : kUserRefused;
    }
    // CAPA is asked only on a plain connection; a refused CAPA just skips the STLS check, and the
    // listing is read up to its lone "." line.
    if (!socket.IsTls() && SendLine("CAPA") && ReadPop3Ok()) {
        std::string capabilities;
        std::string line;
        while (socket.ReadLine(line) > 0 && line != ".\r\n" && line != ".\n") capabilities += line;
        if (ListsCapability(capabilities, "STLS", 0)) {
            std::string error;
            if (!SendLine("STLS") || !ReadPop3Ok() || !socket.StartTls(host, error)) {
                socket.Close();
                return kNoConnection;
            }
        }
    }
    if (auth_login) {
        // "+ " (or a bare "+") asks for the next line of the exchange.
        auto challenged = [&] {
            // The status is ignored here; only the "+ " prefix of last_reply_ decides.
            ReadPop3Ok();
            return StartsWith(last_reply_, "+ ") || StartsWith(last_reply_, "+\r\n");
        };
        if (!SendLine("AUTH LOGIN") || !challenged() || !SendLine(foundation::Base64Encode(user)) || !challenged() ||
            !SendLine(foundation::Base64Encode(password)) || !ReadPop3Ok()) {
            socket.Close();
            return kPop3AuthRefused;
        }
        return kMailOk;
    }
    // USER and PASS failures send QUIT before closing, unlike the AUTH LOGIN path.
    if (!SendLine("USER " + user) || !ReadPop3Ok()) {
        QuitAndClose(true);
        return kUserRefused;
    }
    if (!SendLine("PASS " + password) || !ReadPop3Ok()) {
        QuitAndClose(true);
        return kPasswordRefused;
    }
    return kMailOk;
}

int CMailClient::SendMessage(const std::string& host, const std::string& user, const std::string& password,
                             const std::string& from, const std::string& to, const std::string& subject,
                             const std::string& body, const std::string& file_path, bool html, int tries) {
    // Zero or negative tries mean 5.
    if (tries <= 0) tries = 5;
    int result = kNoConnection;
    for (int attempt = 0; attempt < tries; ++attempt) {
        result = Login(user, password, host, Port);
        // A failed login closes and tries again, and so does a failed send; only the last
        // attempt's code is returned.
        if (result < 0) {
            socket.Close();
            continue;
        }
        result = SendOneMessage(to, subject, from, body, file_path, html);
        // QUIT is sent only after success; a failed send just closes.
        if (result == kMailOk) SmtpQuit();
        socket.Close();
        if (result == kMailOk) return kMailOk;
    }
    return result;
}

int CMailClient::SendOneMessage(const std::string& to, const std::string& subject, const std::string& from,
                                const std::string& body, const std::string& file_path, bool html) {
    // Both addresses are checked before anything is sent, so a bad one costs no server exchange.
    if (!IsEnvelopeAddress(from) || !IsEnvelopeAddress(to)) return kEnvelopeRefused;
    MessageHeaderFields fields{from, to, subject, MailDateText(platform::CurrentClock().Now())};
    std::string message;
    if (file_path.empty()) {
        message = PlainLayout(fields, ExtraHeaders, body);
    } else {
        foundation::WholeFile file = foundation::ReadWholeFile(file_path);
        if (!file) return kMessageRefused;
        // With a file, html picks the HTML layout built from the file's bytes and leaves body
        // unused; otherwise the file is attached after the body.
        message = html ? HtmlLayout(fields, file.bytes) : AttachmentLayout(fields, body, file_path, file.bytes);
    }
    if (!SendLine("MAIL FROM:<" + from + ">") || ReadReplyCode() != 250) return kEnvelopeRefused;
    if (!SendLine("RCPT TO:<" + to + ">")) return kEnvelopeRefused;
    int code = ReadReplyCode();
    // 251 (the recipient is not local and will be forwarded) is accepted like 250.
    if (code != 250 && code != 251) return kEnvelopeRefused;
    if (!SendLine("DATA") || ReadReplyCode() != 354) return kMessageRefused;
    // The writer sends the message through the socket in pieces; Finish ends the DATA phase before
    // the closing 250 is awaited.
    SmtpDataWriter writer([this](std::string_view piece) { return socket.SendText(piece); });
    if (!writer.Write(message) || !writer.Finish()) return kMessageRefused;
    return ReadReplyCode() == 250 ? kMailOk : kMessageRefused;
}

}  // namespace mail
