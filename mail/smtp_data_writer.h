// The one writer of an SMTP DATA section: every line end goes out as CR LF and a line that begins with "."
// gets a second one, so no text of a message can end it early or speak to the server.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mail {

class SmtpDataWriter {
public:
    // `send` transmits one piece (at most kPieceSize bytes); false stops the writer.
    explicit SmtpDataWriter(std::function<bool(std::string_view)> send) : send_(std::move(send)) {}
    static constexpr std::size_t kPieceSize = 1024;

    // Any line ends (CR LF, a lone CR, a bare LF) are each one line end; pieces may split them.
    bool Write(std::string_view text);
    // Ends the open line, if any, writes the terminating "." line and sends what is left.
    bool Finish();

private:
    void Put(char c);
    bool Flush();

    std::function<bool(std::string_view)> send_;
    std::string out_;
    bool at_line_start_ = true;
    bool after_cr_ = false;
    bool failed_ = false;
};

}  // namespace mail
