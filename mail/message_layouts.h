// The three layouts of a sent message (plain text, HTML, text with one attached file), as the text that goes
// between DATA and the final "." before line ends are made CR LF and leading points are doubled.
#pragma once

#include <string>
#include <string_view>

namespace mail {

struct MessageHeaderFields {
    std::string from;
    std::string to;
    std::string subject;
    std::string date;  // MailDateText
};

// "Subject: " and the subject on one line: trailing line ends dropped, inner ones become one blank each.
std::string SubjectHeaderLine(std::string_view subject);

// A plain body in lines of at most 74 characters, cut at blanks (the blank is dropped). A longer run without a
// blank is cut at its first later blank; with none, it is cut hard after 998 characters. Every line ends CR LF.
std::string WrapPlainBody(std::string_view body);

// The quoted-printable form of an HTML text: "=" and a blank or TAB before a line end are encoded, a soft line
// break follows column 66 (after the next byte when that is a point), other bytes pass unchanged.
std::string EncodeHtmlQuotedPrintable(std::string_view html);

// The file's MIME type as announced in the attachment layout: by substring of its path, first match wins.
std::string AttachmentContentType(std::string_view path);

std::string PlainLayout(const MessageHeaderFields& fields, std::string_view extra_headers, std::string_view body);
std::string HtmlLayout(const MessageHeaderFields& fields, std::string_view html);
std::string AttachmentLayout(const MessageHeaderFields& fields, std::string_view body, std::string_view file_path,
                             std::string_view file_bytes);

}  // namespace mail
