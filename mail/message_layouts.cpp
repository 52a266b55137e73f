/*
 * Builds the text of outgoing messages in three layouts from header fields and a body. Each layout
 * writes its headers with CR LF endings and then its body. The plain layout wraps the body with
 * WrapPlainBody. The HTML layout puts one quoted-printable part from EncodeHtmlQuotedPrintable
 * inside a fixed multipart/alternative boundary. The attachment layout writes a 7bit text part,
 * then the file as raw HTML or as base64 lines, inside a multipart/mixed boundary. All three use
 * SubjectHeaderLine, so a line end in the subject cannot start a new header line, and none of the
 * helpers keeps state.
 */
#include "mail/message_layouts.h"

#include "foundation/base64.h"

namespace mail {
namespace {

// Only lines longer than this are cut by AppendWrappedLine; a line of exactly 74 characters stays
// whole.
constexpr std::size_t kWrapColumn = 74;
constexpr std::size_t kLongestLine = 998;  // RFC 5321's limit without the CR LF
// A soft break is written once an encoded line holds 66 or more characters; an "=3D" at 65 pushes
// it to 68, and a point taken along makes 69 before the "=".
constexpr std::size_t kSoftBreakColumn = 66;
// 54 is a multiple of 3, so only the last group of a file can carry base64 padding.
constexpr std::size_t kBase64GroupBytes = 54;  // one base64 line of 72 characters

const char kHtmlBoundary[] = "----=_NextPart_000_0006_01C45910.7078CBD0";
const char kMixedBoundary[] = "------------6641471C2DD9B13F5AF61C3C";
const char kPreamble[] = "This is a multi-part message in MIME format.";

// The cut is chosen in three steps. It takes the last blank within the first 74 characters.
// Failing that, it takes the first later blank if that lies within 998. Failing that, it makes a
// hard cut at 998, unless the rest already fits in 998 and is written whole. Example: 80
// characters with blanks at index 10 and 75 are cut at 10, and the remaining 69 characters form
// one line.
void AppendWrappedLine(std::string_view line, std::string& out) {
    while (line.size() > kWrapColumn) {
        std::size_t cut = line.substr(0, kWrapColumn).rfind(' ');
        if (cut == std::string_view::npos) {
            cut = line.find(' ', kWrapColumn);
            if (cut == std::string_view::npos || cut > kLongestLine) {
                // A blank-free run that fits the hard limit is kept whole rather than cut.
                if (line.size() <= kLongestLine) break;
                out.append(line.substr(0, kLongestLine)).append("\r\n");
                line.remove_prefix(kLongestLine);
                continue;
            }
        }
        out.append(line.substr(0, cut)).append("\r\n");
        // The +1 drops the blank at the cut, so the next line starts with the character after it.
        line.remove_prefix(cut + 1);
    }
    out.append(line).append("\r\n");
}

// Gives the part after the last of any separator character: the whole path when none occurs, and
// empty when the path ends with one.
std::string_view AfterLast(std::string_view path, std::string_view separators) {
    std::size_t at = path.find_last_of(separators);
    return at == std::string_view::npos ? path : path.substr(at + 1);
}

}  // namespace

std::string SubjectHeaderLine(std::string_view subject) {
    while (!subject.empty() && (subject.back() == '\r' || subject.back() == '\n')) subject.remove_suffix(1);
    std::string line = "Subject: ";
    // Example: "a\r\nb" and "a\nb" both give "Subject: a b".
    for (std::size_t i = 0; i < subject.size(); ++i) {
        char c = subject[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < subject.size() && subject[i + 1] == '\n') ++i;
            line += ' ';
        } else {
            line += c;
        }
    }
    return line + "\r\n";
}

// Splits the body at each CR LF, lone CR or bare LF and wraps each line on its own. A body ending
// with a line end gets no extra empty line, while an empty line in the middle stays a bare CR LF.
// An empty body gives empty text.
std::string WrapPlainBody(std::string_view body) {
    std::string out;
    while (!body.empty()) {
        std::size_t end = body.find_first_of("\r\n");
        AppendWrappedLine(body.substr(0, end), out);
        if (end == std::string_view::npos) break;
        // A CR LF pair is one line end; a CR followed by anything else, or a bare LF, is one too.
        std::size_t ending = body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n' ? 2 : 1;
        body.remove_prefix(end + ending);
    }
    return out;
}

std::string EncodeHtmlQuotedPrintable(std::string_view html) {
    std::string out;
    // column counts the characters of the encoded line so far; every line end and soft break
    // resets it.
    std::size_t column = 0;
    auto line_end_at = [&](std::size_t i) { return i < html.size() && (html[i] == '\r' || html[i] == '\n'); };
    // Consumes the line end at i (CR LF, a lone CR or a bare LF) and returns the index after it.
    auto take_line_end = [&](std::size_t i) {
        out += "\r\n";
        column = 0;
        return html[i] == '\r' && i + 1 < html.size() && html[i + 1] == '\n' ? i + 2 : i + 1;
    };
    std::size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        // Only the blank or TAB directly before the line end is encoded: "a  \n" gives "a
        // =20\r\n".
        if ((c == ' ' || c == '\t') && line_end_at(i + 1)) {
            out += c == ' ' ? "=20" : "=09";
            i = take_line_end(i + 1);
            continue;
        }
        if (c == '\r' || c == '\n') {
            i = take_line_end(i);
            continue;
        }
        if (c == '=') {
            out += "=3D";
            column += 3;
        } else {
            out += c;
            column += 1;
        }
        ++i;
        // No soft break is written at the end of the text, so the output never ends with "=".
        // Example: 66 plain characters followed by ".x" give the point as the 67th character, then
        // "=\r\n", with "x" starting the next line.
        if (column >= kSoftBreakColumn && i < html.size()) {
            // No encoded line may begin with a point.
            if (html[i] == '.') out += html[i++];
            if (i < html.size()) out += "=\r\n";
            column = 0;
        }
    }
    return out;
}

// The extensions match anywhere in the path and letter case matters: "a.pdf.zip" counts as PDF and
// "A.PDF" as "Unknown".
std::string AttachmentContentType(std::string_view path) {
    if (path.find(".pdf") != std::string_view::npos) return "application/pdf";
    if (path.find(".zip") != std::string_view::npos) return "application/x-zip-compressed";
    if (path.find(".htm") != std::string_view::npos) return "text/html; charset=us-ascii";
    return "Unknown";
}

// extra_headers is copied unchanged, so each of its lines needs its own CR LF for the following
// empty line to end the header.
std::string PlainLayout(const MessageHeaderFields& fields, std::string_view extra_headers, std::string_view body) {
    std::string text = SubjectHeaderLine(fields.subject);
    text += "Date: " + fields.date + "\r\n";
    text += "From: " + fields.from + "\r\n";
    text += "To: " + fields.to + "\r\n";
    text += extra_headers;
    text += "\r\n";
    text += WrapPlainBody(body);
    text += "\r\n";
    return text;
}

// Only this layout puts the addresses in angle brackets.
std::string HtmlLayout(const MessageHeaderFields& fields, std::string_view html) {
    std::string text = "From: <" + fields.from + ">\r\n";
    text += "To: <" + fields.to + ">\r\n";
    text += SubjectHeaderLine(fields.subject);
    text += "Date: " + fields.date + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: multipart/alternative;\r\n";
    text += std::string("\tboundary=\"") + kHtmlBoundary + "\"\r\n";
    text += std::string("\r\n") + kPreamble + "\r\n";
    text += std::string("--") + kHtmlBoundary + "\r\n";
    text += "Content-Type: text/html;\r\n";
    text += "\tcharset=\"iso-8859-1\"\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    text += EncodeHtmlQuotedPrintable(html);
    // The CR LF before the closing delimiter belongs to the delimiter, so the encoded HTML needs
    // no line end of its own.
    text += std::string("\r\n--") + kHtmlBoundary + "--\r\n";
    text += "\r\n";
    return text;
}

std::string AttachmentLayout(const MessageHeaderFields& fields, std::string_view body, std::string_view file_path,
                             std::string_view file_bytes) {
    // The tests run in the same order as AttachmentContentType, so a path holding both ".zip" and
    // ".htm" is base64-encoded, as its announced type requires.
    const bool is_pdf = file_path.find(".pdf") != std::string_view::npos;
    const bool is_html = !is_pdf && file_path.find(".zip") == std::string_view::npos &&
                         file_path.find(".htm") != std::string_view::npos;
    std::string text = "Date: " + fields.date + "\r\n";
    text += "From: " + fields.from + "\r\n";
    text += "X-Mailer: Mozilla 4.72 [en] (Windows NT 5.0; I)\r\n";
    text += "X-Accept-Language: en\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "To: " + fields.to + "\r\n";
    text += SubjectHeaderLine(fields.subject);
    text += "Content-Type: multipart/mixed;\r\n";
    text += std::string(" boundary=\"") + kMixedBoundary + "\"\r\n";
    text += std::string("\r\n") + kPreamble + "\r\n";
    text += std::string("--") + kMixedBoundary + "\r\n";
    text += "Content-Type: text/plain; charset=us-ascii\r\n";
    text += "Content-Transfer-Encoding: 7bit\r\n\r\n";
    // The text body goes in as given, neither wrapped nor encoded.
    text += body;
    text += std::string("\r\n\r\n--") + kMixedBoundary + "\r\n";
    text += "Content-Type: " + AttachmentContentType(file_path) + ";\r\n";
    // Only PDF files have their name parameter cut to the last path part; the filename below
    // always drops everything up to the last backslash, slash or colon. Example: "C:\docs\a.zip"
    // gives name "C:\docs\a.zip" and filename "a.zip".
    std::string_view name = is_pdf ? AfterLast(file_path, "\\/") : file_path;
    text += " name=\"" + std::string(name) + "\"\r\n";
    text += std::string("Content-Transfer-Encoding: ") + (is_html ? "7bit" : "base64") + "\r\n";
    text += "Content-Disposition: inline;\r\n";
    text += " filename=\"" + std::string(AfterLast(file_path, "\\/:")) + "\"\r\n\r\n";
    if (is_html) {
        text += file_bytes;
        // The closing boundary must start a line of its own.
        if (!file_bytes.empty() && file_bytes.back() != '\n' && file_bytes.back() != '\r') text += "\r\n";
    } else {
        // Each group of 54 bytes is encoded on its own and becomes one 72-character line; an empty
        // file adds no lines.
        for (std::size_t at = 0; at < file_bytes.size(); at += kBase64GroupBytes) {
            text += foundation::Base64Encode(file_bytes.substr(at, kBase64GroupBytes)) + "\r\n";
        }
    }
    text += std::string("--") + kMixedBoundary + "--\r\n";
    text += "\r\n";
    return text;
}

}  // namespace mail
