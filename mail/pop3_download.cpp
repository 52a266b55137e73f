// CMailClient's POP3 download: every message into its own "mailin%d.txt", deleted on the server only once
// every byte of it is on the disk.
#include <cctype>

#include "mail/mail_client.h"
#include "mail/mailin_files.h"

namespace mail {
namespace {

bool IsListReplyFor(std::string_view reply, int number) {
    std::string expected = "+OK " + std::to_string(number);
    if (reply.substr(0, expected.size()) != expected) return false;
    return reply.size() == expected.size() || reply[expected.size()] == ' ' || reply[expected.size()] == '\r' ||
           reply[expected.size()] == '\n';
}

}  // namespace

int CMailClient::DownloadPop3Mail(const std::string& user, const std::string& password, const std::string& host) {
    Pop3Mode = 1;
    int result = Login(user, password, host, 0);
    if (result < 0) {
        socket.Close();
        Pop3Mode = 0;
        return result;
    }
    int count = 0;
    if (SendLine("STAT") && ReadPop3Ok()) {
        for (std::size_t i = 4; i < last_reply_.size() && std::isdigit(static_cast<unsigned char>(last_reply_[i])); ++i) {
            count = count * 10 + (last_reply_[i] - '0');
            if (count > 1000000) break;
        }
    }
    result = kMailOk;
    for (int number = 1; number <= count; ++number) {
        if (!FetchPop3Message(number)) {
            result = kFetchFailed;
            break;
        }
    }
    // The server deletes the messages marked with DELE only at QUIT.
    Pop3Quit();
    socket.Close();
    Pop3Mode = 0;
    return result;
}

bool CMailClient::FetchPop3Message(int number) {
    std::optional<MailinFile> file = CreateNextMailinFile();
    if (!file) return false;
    auto fail = [&] {
        file->Remove();
        return false;
    };
    const std::string index = std::to_string(number);
    if (!SendLine("LIST " + index) || !ReadPop3Ok() || !IsListReplyFor(last_reply_, number)) return fail();
    if (!SendLine("RETR " + index) || !ReadPop3Ok()) return fail();
    // The message up to its line "."; a line begun with a doubled point loses one. Each receive may wait the
    // whole limit, so a large message on a slow link still arrives.
    std::string text;
    std::string line;
    for (;;) {
        if (socket.ReadLine(line, std::string::npos) <= 0) return fail();
        if (line == ".\r\n" || line == ".\n") {
            text += line;
            break;
        }
        if (line.starts_with("..")) line.erase(0, 1);
        text += line;
    }
    if (!file->WriteAll(text)) return fail();
    // The file stays even when DELE is refused: the message is stored, and the failure is reported.
    return SendLine("DELE " + index) && ReadPop3Ok();
}

}  // namespace mail
