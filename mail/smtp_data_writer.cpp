/*
 * Buffers DATA output and hands it to send_ in pieces of at most kPieceSize bytes, turning every
 * CR LF, lone CR or bare LF into CR LF and doubling a leading "." on each line. after_cr_ carries
 * across Write calls, so a CR ending one call and an LF starting the next make one line end. After
 * a send failure the buffer is dropped and every later call returns false.
 */
#include "mail/smtp_data_writer.h"

namespace mail {

void SmtpDataWriter::Put(char c) {
    out_ += c;
    if (out_.size() >= kPieceSize) Flush();
}

bool SmtpDataWriter::Flush() {
    while (!failed_ && !out_.empty()) {
        std::size_t count = std::min(out_.size(), kPieceSize);
        if (!send_(std::string_view(out_).substr(0, count))) failed_ = true;
        out_.erase(0, count);
    }
    if (failed_) out_.clear();
    return !failed_;
}

bool SmtpDataWriter::Write(std::string_view text) {
    for (char c : text) {
        if (failed_) return false;
        if (c == '\n' && after_cr_) {  // the LF of a CR LF already written
            after_cr_ = false;
            continue;
        }
        after_cr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            Put('\r');
            Put('\n');
            at_line_start_ = true;
            continue;
        }
        if (at_line_start_ && c == '.') Put('.');
        Put(c);
        at_line_start_ = false;
    }
    return !failed_;
}

bool SmtpDataWriter::Finish() {
    if (!at_line_start_) {
        Put('\r');
        Put('\n');
    }
    for (char c : std::string_view(".\r\n")) Put(c);
    at_line_start_ = true;
    after_cr_ = false;
    return Flush();
}

}  // namespace mail
