// The bytes of the three message layouts, and of the DATA writer that puts them on the wire.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "mail/mail_date.h"
#include "mail/message_layouts.h"
#include "mail/smtp_data_writer.h"

namespace {

using namespace mail;

// Cycles through the 26 letters starting at `first`, so Letters(28) is the alphabet followed by
// "ab".
std::string Letters(std::size_t count, char first = 'a') {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(first + i % 26);
    return text;
}

// What the DATA writer sends for `text`, with the terminator.
std::string OnTheWire(std::string_view text, std::vector<std::size_t>* piece_sizes = nullptr) {
    std::string wire;
    // Returning true tells the writer the piece was sent.
    SmtpDataWriter writer([&](std::string_view piece) {
        wire += piece;
        if (piece_sizes) piece_sizes->push_back(piece.size());
        return true;
    });
    EXPECT_TRUE(writer.Write(text));
    // Finish adds the ".\r\n" terminator, so every result ends with it.
    EXPECT_TRUE(writer.Finish());
    return wire;
}

TEST(PlainBody, WrapsAtBlanksAndMakesEveryLineEndCrLf) {
    const std::string sixty = Letters(59) + " " + Letters(15);  // 75 characters, the 60th a blank
    const std::string eighty = Letters(77) + " " + Letters(2);  // first blank at index 77
    struct Case {
        std::string body;
        std::string wrapped;
    } cases[] = {
        {sixty, Letters(59) + "\r\n" + Letters(15) + "\r\n"},
        {"a\rb\nc", "a\r\nb\r\nc\r\n"},
        {"a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
        {Letters(100), Letters(100) + "\r\n"},
        {Letters(1200), Letters(1200).substr(0, 998) + "\r\n" + Letters(1200).substr(998) + "\r\n"},
        {eighty, Letters(77) + "\r\n" + Letters(2) + "\r\n"},
        {"see https://example.com/" + Letters(90) + " now",
         "see\r\nhttps://example.com/" + Letters(90) + "\r\nnow\r\n"},
        {"", ""},
    };
    // A blank at the 60th character breaks the line there and is lost. Bare CR and bare LF each
    // become CRLF, and existing CRLFs stay. 100 letters with no blank stay on one line, while 1200
    // break after 998. A line whose first blank is at index 77 breaks at that blank. A long URL
    // gets a line of its own. An empty body stays empty.
    for (const auto& c : cases) EXPECT_EQ(WrapPlainBody(c.body), c.wrapped) << c.body;
}

TEST(HtmlQuotedPrintable, EncodesEqualsTrailingBlanksAndBreaksSoftly) {
    struct Case {
        std::string html;
        std::string encoded;
    } cases[] = {
        {"a=b", "a=3Db"},
        {"x \r\n", "x=20\r\n"},
        {"x\t\ny", "x=09\r\ny"},
        {Letters(100), Letters(100).substr(0, 66) + "=\r\n" + Letters(100).substr(66)},
        {Letters(66) + "." + Letters(10), Letters(66) + ".=\r\n" + Letters(10)},
        {Letters(66), Letters(66)},
        {"caf\xe9\r\n", "caf\xe9\r\n"},
    };
    // "=" becomes =3D, and a blank or tab before a line end is encoded. 100 letters get a soft
    // break "=\r\n" after 66 characters, while a point as the 67th character stays before the
    // break. Exactly 66 letters need no break, and a byte above 0x7F passes through as it is.
    for (const auto& c : cases) EXPECT_EQ(EncodeHtmlQuotedPrintable(c.html), c.encoded) << c.html;
}

TEST(DataWriter, DoublesLeadingPointsAndWritesCrLfAcrossPieces) {
    // A line holding a lone point goes out as two points, so it cannot end the data early.
    EXPECT_EQ(OnTheWire(".\r\nQUIT\r\n"), "..\r\nQUIT\r\n.\r\n");
    // Bare LF and bare CR each become CRLF. The point after the last line end is doubled even
    // though it is not at the start of the text.
    EXPECT_EQ(OnTheWire("a\nb\rc\r\n.d"), "a\r\nb\r\nc\r\n..d\r\n.\r\n");
    // A CR at the end of one piece and its LF at the start of the next stay one line end.
    std::string wire;
    SmtpDataWriter writer([&](std::string_view piece) {
        wire += piece;
        return true;
    });
    writer.Write("a\r");
    writer.Write("\n.b");
    writer.Finish();
    // The CR and LF split across two Write calls give one CRLF, and the point after them is still
    // seen as starting a line.
    EXPECT_EQ(wire, "a\r\n..b\r\n.\r\n");

    std::vector<std::size_t> sizes;
    // 1500 bytes, plus the CRLF that Finish adds after the last line and the ".\r\n" terminator,
    // make 1505 bytes. They are sent as one piece of 1024 and one of 481.
    OnTheWire(std::string(1500, 'x'), &sizes);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 481}));
}

TEST(DataWriter, StopsAtTheFirstFailedSend) {
    int sends = 0;
    // The first send succeeds and the second fails.
    SmtpDataWriter writer([&](std::string_view) { return ++sends < 2; });
    // 5000 bytes need several pieces, so the failure comes in the middle of the text and Write
    // reports it.
    EXPECT_FALSE(writer.Write(std::string(5000, 'x')));
    EXPECT_FALSE(writer.Finish());
    // After the failure nothing more is sent, not even by Finish.
    EXPECT_EQ(sends, 2);
}

MessageHeaderFields Fields(std::string subject = "Hello") {
    // The four fields are the sender, the recipient, the subject and the date text, as the plain
    // layout's From, To, Subject and Date lines show.
    return {"office@example.com", "ann@example.com", std::move(subject), "Fri, 11 Dec 2026 17:02:05 +0000"};
}

TEST(Layouts, SubjectStaysOneHeaderLineInEveryLayout) {
    // A CR LF inside the subject becomes one blank; a trailing CR LF is dropped.
    for (std::string subject : {"Hi\r\nBcc: x@y", "Hi\r\n"}) {
        // "Hi\r\n" is four characters, so only the longer subject expects the folded Bcc text.
        std::string expected = subject.size() > 4 ? "Subject: Hi Bcc: x@y\r\n" : "Subject: Hi\r\n";
        EXPECT_EQ(SubjectHeaderLine(subject), expected);
        for (const std::string& message : {PlainLayout(Fields(subject), "", "body"), HtmlLayout(Fields(subject), "<p>"),
                                           AttachmentLayout(Fields(subject), "body", "x.dat", "abc")}) {
            std::size_t at = message.find("Subject: ");
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(message.substr(at, expected.size()), expected);
            EXPECT_NE(message[at + expected.size()], '\r') << message;  // no empty line ends the headers early
        }
    }
}

TEST(Layouts, PlainHasTheHeadersExtraHeadersAndWrappedBody) {
    // The plain layout's order is Subject, Date, From, To, then the extra header text as given, a
    // blank line, the wrapped body and one more CRLF.
    EXPECT_EQ(PlainLayout(Fields(), "X-Extra: 1\r\n", "line one\nline two"),
              "Subject: Hello\r\nDate: Fri, 11 Dec 2026 17:02:05 +0000\r\nFrom: office@example.com\r\n"
              "To: ann@example.com\r\nX-Extra: 1\r\n\r\nline one\r\nline two\r\n\r\n");
}

TEST(Layouts, HtmlIsOneQuotedPrintablePart) {
    std::string message = HtmlLayout(Fields(), "a=b");
    // The addresses are in angle brackets, the boundary is fixed, and the one HTML part is
    // quoted-printable encoded, so "a=b" becomes "a=3Db".
    EXPECT_EQ(message,
              "From: <office@example.com>\r\nTo: <ann@example.com>\r\nSubject: Hello\r\n"
              "Date: Fri, 11 Dec 2026 17:02:05 +0000\r\nMIME-Version: 1.0\r\n"
              "Content-Type: multipart/alternative;\r\n\tboundary=\"----=_NextPart_000_0006_01C45910.7078CBD0\"\r\n"
              "\r\nThis is a multi-part message in MIME format.\r\n"
              "------=_NextPart_000_0006_01C45910.7078CBD0\r\nContent-Type: text/html;\r\n"
              "\tcharset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
              "a=3Db\r\n------=_NextPart_000_0006_01C45910.7078CBD0--\r\n\r\n");
}

TEST(Layouts, AttachmentAnnouncesTheFileByItsPath) {
    struct Case {
        std::string path;
        std::string type_line, name_line, encoding_line, filename_line;
    } cases[] = {
        {"out/report.pdf", "Content-Type: application/pdf;", " name=\"report.pdf\"", "Content-Transfer-Encoding: base64",
         " filename=\"report.pdf\""},
        {"out\\report.pdf", "Content-Type: application/pdf;", " name=\"report.pdf\"",
         "Content-Transfer-Encoding: base64", " filename=\"report.pdf\""},
        {"out/a.zip", "Content-Type: application/x-zip-compressed;", " name=\"out/a.zip\"",
         "Content-Transfer-Encoding: base64", " filename=\"a.zip\""},
        {"x.dat", "Content-Type: Unknown;", " name=\"x.dat\"", "Content-Transfer-Encoding: base64",
         " filename=\"x.dat\""},
        {"c:page.htm", "Content-Type: text/html; charset=us-ascii;", " name=\"c:page.htm\"",
         "Content-Transfer-Encoding: 7bit", " filename=\"page.htm\""},
    };
    // In each case the filename line holds the name after the last slash, backslash or colon. The
    // name line does the same for the pdf but keeps the path for the zip and the htm. An unknown
    // extension gives type "Unknown", and htm is sent as 7bit text.
    for (const auto& c : cases) {
        std::string message = AttachmentLayout(Fields(), "See the file.", c.path, "abc");
        std::string expected = c.type_line + "\r\n" + c.name_line + "\r\n" + c.encoding_line +
                               "\r\nContent-Disposition: inline;\r\n" + c.filename_line + "\r\n\r\n";
        EXPECT_NE(message.find(expected), std::string::npos) << c.path << "\n" << message;
    }
}

TEST(Layouts, AttachmentContentAsBase64LinesOrHtmlAsItStands) {
    std::string hundred(100, '\x01');
    std::string message = AttachmentLayout(Fields(), "body", "data.bin", hundred);
    // 23 is the length of `filename="data.bin"` plus the blank line after it.
    std::size_t start = message.find("filename=\"data.bin\"\r\n\r\n") + 23;
    std::size_t end = message.find("--------------6641471C2DD9B13F5AF61C3C--");
    std::string lines = message.substr(start, end - start);
    // 100 bytes make 34 base64 groups, which is 136 characters. They are split into a 72-character
    // line and a 64-character line, each ending in CRLF.
    ASSERT_EQ(lines.size(), 72u + 2 + 64 + 2) << lines;
    EXPECT_EQ(lines.substr(72, 2), "\r\n");
    // 100 is one more than a multiple of 3, so the last group ends with two "=".
    EXPECT_EQ(lines.substr(136), "==\r\n") << lines;

    std::string page;
    while (page.size() < 1500) page += "<p>" + Letters(40) + "</p>\r\n";
    page.resize(1500 - 2);
    page += "\r\n";
    std::string html_message = AttachmentLayout(Fields(), "body", "page.htm", page);
    // The HTML page sits as it stands, with no encoding, between the blank line and the closing
    // boundary.
    EXPECT_NE(html_message.find("\r\n\r\n" + page + "--------------6641471C2DD9B13F5AF61C3C--\r\n"), std::string::npos);
    // Unchanged on the wire too: no line of it begins with a point.
    EXPECT_NE(OnTheWire(html_message).find(page), std::string::npos);
}

TEST(MailDate, EnglishNamesAndTheNumericZone) {
    const char* old_tz = std::getenv("TZ");
    std::string saved = old_tz ? old_tz : "";
    // timegm reads the fields as UTC, so the moment does not depend on TZ.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 11 is December.
    when.tm_mon = 11;
    when.tm_mday = 11;
    when.tm_hour = 17;
    when.tm_min = 2;
    when.tm_sec = 5;
    auto point = std::chrono::system_clock::from_time_t(timegm(&when));
    struct Case {
        const char* tz;
        const char* text;
    } cases[] = {
        {"UTC", "Fri, 11 Dec 2026 17:02:05 +0000"},
        {"CET-1", "Fri, 11 Dec 2026 18:02:05 +0100"},
        {"EST5", "Fri, 11 Dec 2026 12:02:05 -0500"},
        {"IST-5:30", "Fri, 11 Dec 2026 22:32:05 +0530"},
    };
    for (const auto& c : cases) {
        // POSIX TZ strings give the offset west of UTC, so "CET-1" is one hour ahead and gives
        // +0100. The IST case checks a half-hour offset.
        setenv("TZ", c.tz, 1);
        // tzset makes the new TZ take effect for the local-time conversion.
        tzset();
        EXPECT_EQ(MailDateText(point), c.text) << c.tz;
    }
    // TZ is restored as it was found, or removed, so later tests see the original zone.
    if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

}  // namespace
