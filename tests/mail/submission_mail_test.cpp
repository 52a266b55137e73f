// Recognising submission mails and reading their field lines, as the intake does with what the handlers send.
#include "mail/submission_mail.h"

#include <gtest/gtest.h>

using namespace mail;

namespace {

// The cases show that the Subject header and the keyword match without regard to case, and that
// the keyword may sit anywhere in the subject value. A keyword that appears only in the body, in a
// Subject line after the blank line, or in text with no Subject header counts for neither kind.
TEST(SubmissionMail, KindsAreToldApartByTheirSubjectLine) {
    struct Case {
        const char* mail;
        bool attachment;
        bool paypal;
    } cases[] = {
        {"Subject: Attachment\r\n\r\n@@@@@: x", true, false},
        {"From: www@example.test\r\nsubject: ATTACHMENT\r\n\r\n", true, false},
        {"SUBJECT: Re: attachment here\nX: 1\n", true, false},
        {"Subject: Form Received\r\n\r\nATTACHMENT\r\n", false, false},
        {"Subject: PAYPAL_TRANSACTION\r\n\r\nXXXPAYPAL1: \r\n", false, true},
        {"Subject: paypal_transaction", false, true},
        {"Subject: Form Received\r\n\r\nXXXPAYPAL1: \r\n", false, false},
        {"Subject: Form Received\r\n\r\nSubject: ATTACHMENT PAYPAL_TRANSACTION\r\n", false, false},
        {"No subject at all: ATTACHMENT PAYPAL_TRANSACTION", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAttachmentMail(c.mail), c.attachment) << c.mail;
        EXPECT_EQ(IsPayPalMail(c.mail), c.paypal) << c.mail;
    }
}

// A field name runs from the start of a line to its first colon, so "Comments: one: two" yields
// only "Comments". Spaces or tabs before the colon are dropped, but a leading space is kept. The
// name must match whole, ignoring case, so "Emails" is not "Email".
TEST(SubmissionMail, RecordHasFieldReadsNamesUpToTheColon) {
    struct Case {
        const char* text;
        const char* field;
        bool has;
    } cases[] = {
        {"Email : x\r\n", "email", true},
        {" Email: x\r\n", "Email", false},
        {"Note\r\nEmail: ann\r\n", "Email", false},  // a line without a colon joins the next
        {"Note\r\nEmail: ann\r\n", "Note\r\nEmail", true},
        {"Name: Ann\r\nEmail: ann@example.test\r\n", "EMAIL", true},
        {"\r\n\r\nEmail\t: x", "Email", true},
        {"Name: Ann\nEmail: x", "Email", true},  // LF alone ends a line
        {"Comments: one: two\r\nthree\r\n", "two", false},
        {"Comments: first\r\nsecond: line\r\n", "second", true},  // a continuation line with a colon counts
        {"Email", "Email", true},                             // the name runs to the end of the text
        {"Emails: x\r\n", "Email", false},
        {"", "Email", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordHasField(c.text, c.field), c.has) << c.text << " / " << c.field;
}

TEST(SubmissionMail, ReadMailLineStepsOverOneLineEnd) {
    const std::string text = "a\r\nb";
    std::size_t position = 0;
    std::string line;
    // Each read returns 1 and moves position past both bytes of the CRLF, so the next call starts
    // at "b". At the end it returns 0 with an empty line.
    EXPECT_EQ(ReadMailLine(text, position, line), 1);
    EXPECT_EQ(line, "a");
    EXPECT_EQ(ReadMailLine(text, position, line), 1);
    EXPECT_EQ(line, "b");
    EXPECT_EQ(ReadMailLine(text, position, line), 0);
    EXPECT_EQ(line, "");

    // Every byte counts: NUL is part of a line, and an empty line is a line.
    constexpr char kBinary[] = "x\0y\n\r\nz\r\r\n";
    // sizeof minus one drops only the literal's closing NUL; built from the pointer alone, the
    // string would stop at the NUL after "x".
    const std::string binary(kBinary, sizeof kBinary - 1);
    position = 0;
    std::vector<std::string> lines;
    while (ReadMailLine(binary, position, line)) lines.push_back(line);
    // LF, CRLF and a lone CR each end one line, so "z\r\r\n" yields "z" and then an empty line.
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("x\0y", 3), "", "z", ""}));
}

// Only pdf, gif, jpeg, jpg and bmp pass, in any case and only as the whole string, so "pd", "gifs"
// and "jpg " are refused.
TEST(SubmissionMail, OnlyWholeAllowedTypesAreKept) {
    for (const char* kept : {"pdf", "GIF", "Jpeg", "jpg", "bmp", "PDF"}) EXPECT_TRUE(IsAllowedAttachmentType(kept));
    for (const char* dropped : {"png", "xpdfx", "gifs", "", "pd", "jpg ", "exe"}) {
        EXPECT_FALSE(IsAllowedAttachmentType(dropped)) << dropped;
    }
}

TEST(SubmissionMail, AttachmentBlockHoldsTypeAndBase64) {
    // The block is the marker, the name, ":ATTACHMENT_filetype=" with the quoted type, the Base64
    // of the content ("abc" becomes "YWJj"), a CRLF and the marker again.
    EXPECT_EQ(BuildAttachmentBlock("photo", "gif", "abc"),
              "|||BASE64|||photo:ATTACHMENT_filetype=\"gif\"YWJj\r\n|||BASE64|||");
    // The content is taken by its length, so its embedded NUL is encoded too.
    EXPECT_EQ(BuildAttachmentBlock("cv", "pdf", std::string("%PDF\0x", 6)),
              "|||BASE64|||cv:ATTACHMENT_filetype=\"pdf\"JVBERgB4\r\n|||BASE64|||");
}

// A name must start with an ASCII letter and hold only ASCII letters, digits and underscores.
// Names equal apart from case are duplicates, reported by the earlier spelling. The problem met
// first in list order wins, and a duplicate counts from its first occurrence: in {"Dup",
// "bad-name", "DUP"} the pair starts at 0, ahead of the invalid name at 1.
TEST(SubmissionMail, FieldNamesMustFitFieldLines) {
    struct Case {
        std::vector<std::string> names;
        int result;
        const char* name;
    } cases[] = {
        {{"Name", "Email", "NAME"}, kFieldNameDuplicate, "Name"},
        {{"Email", "1abc", "Name"}, kFieldNameInvalid, "1abc"},
        {{"e-mail"}, kFieldNameInvalid, "e-mail"},
        {{"Name", "Caf\xC3\xA9"}, kFieldNameInvalid, "Caf\xC3\xA9"},  // bytes 128-255 are no letters
        {{"_x"}, kFieldNameInvalid, "_x"},
        {{""}, kFieldNameInvalid, ""},
        {{"na me"}, kFieldNameInvalid, "na me"},
        {{"bad-name", "Dup", "dup"}, kFieldNameInvalid, "bad-name"},  // page order decides
        {{"Dup", "bad-name", "DUP"}, kFieldNameDuplicate, "Dup"},
        {{"Name", "Email", "Comments_2"}, kFieldNamesUsable, ""},
        {{}, kFieldNamesUsable, ""},
    };
    for (const auto& c : cases) {
        // Seeding "stale" proves the name is overwritten in every case, and emptied when the names
        // are usable.
        std::string name = "stale";
        EXPECT_EQ(FindDuplicateFieldName(c.names, name), c.result) << c.name;
        EXPECT_EQ(name, c.name);
    }
}

// Add New Form checks the page itself: radio buttons of one group are one field, a second field of a name is not.
TEST(SubmissionMail, FieldNamesOfAFormPage) {
    // Two radio inputs named Plan count as one field and the unnamed submit input adds none. An
    // input and a select whose names differ only by case are a duplicate. A quoted name is
    // reported without its quotes.
    struct Case {
        const char* page;
        int result;
        const char* name;
    } cases[] = {
        {"<form><input name=Name><input type=radio name=Plan value=a><input type=radio name=Plan value=b>"
         "<textarea name=Notes></textarea><input type=submit></form>",
         kFieldNamesUsable, ""},
        {"<form><input name=Email><select name=EMAIL><option>x</select></form>", kFieldNameDuplicate, "Email"},
        {"<form><input name=\"first name\"></form>", kFieldNameInvalid, "first name"},
    };
    for (const auto& c : cases) {
        std::string name = "stale";
        // Passing a string_view selects the overload that reads a page instead of a list of names.
        EXPECT_EQ(FindDuplicateFieldName(std::string_view(c.page), name), c.result) << c.page;
        EXPECT_EQ(name, c.name);
    }
}

}  // namespace
