// Records normalised through their form page and rendered into it, from page files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/html_form_record.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "tests/support/local_time_clock.h"
#include "tests/support/temp_folder.h"

using namespace foundation;

namespace {

// The path is spliced onto LEDGERWELL_SOURCE_DIR by string-literal concatenation, so it does not
// depend on the working directory.
const std::string kRoundTripPage = LEDGERWELL_SOURCE_DIR "/tests/foundation/data/round_trip_form.htm";

// The result follows the form's field order rather than the record's, and it drops "Stray", which
// the form lacks. creation_date comes from the fixed clock, and the unchecked Agree field still
// gets an empty line.
TEST(NormalizeRecordWithForm, KeepsTheFormsFieldsInPageOrder) {
    platform::FakeClock clock = test_support::ClockAtLocalTime(3, 15, 2011, 9, 5, 7);
    platform::ScopedClock scoped(clock);
    const std::string record =
        "Name: Ann \"Bo\" <Lee> & Jos\xC3\xA9\r\nSize: 1\r\ncolour: blue\r\nPlan: Selected plan\r\n"
        "Comments: one\r\ntwo & three\r\nStray: x\r\n";
    EXPECT_EQ(NormalizeRecordWithForm(kRoundTripPage, record),
              "Name: Ann \"Bo\" <Lee> & Jos\xC3\xA9\r\ncreation_date: 03/15/2011\r\ncolour: blue\r\nAgree: \r\n"
              "Size: 1\r\nPlan: Selected plan\r\nComments: one\r\ntwo & three\r\n");
}

// Each value, including literal "&amp;" and "&#65;", must come back byte for byte: entities typed
// as text are not decoded into characters.
TEST(NormalizeRecordWithForm, GivesEveryValueBackUnchanged) {
    test_support::TempFolder folder;
    const std::string page = (folder / "one.htm").string();
    test_support::WriteFileBytes(page, "<form><input type=\"text\" name=\"Name\"></form>");
    for (const std::string value : {"A&B \"q\" <x>", "it's", "a > b", "&amp;", "&#65;",
                                    "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
                                    "ez",
                                    "=1+1"}) {
        const std::string record = "Name: " + value + "\r\n";
        EXPECT_EQ(NormalizeRecordWithForm(page, record), record);
    }
}

// A missing file logs exactly one "Could not open" message and gives no result. A file without a
// form also gives no result but adds no message, as the unchanged count of one shows.
TEST(NormalizeRecordWithForm, GivesNoResultWithoutAFormPage) {
    test_support::TempFolder folder;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    const std::string missing = (folder / "missing.htm").string();
    EXPECT_EQ(NormalizeRecordWithForm(missing, "Name: x\r\n"), std::nullopt);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Could not open " + missing);

    const std::string no_form = (folder / "plain.htm").string();
    test_support::WriteFileBytes(no_form, "<p><input name=Name></p>");
    EXPECT_EQ(NormalizeRecordWithForm(no_form, "Name: x\r\n"), std::nullopt);
    EXPECT_EQ(sink.messages.size(), 1u);
}

// The written page has lost its comment and its preset checked and selected attributes, and the
// record value is escaped into the text input.
TEST(RenderRecordPageFile, WritesTheFilledPageWithoutPresets) {
    test_support::TempFolder folder;
    const std::string page = (folder / "page.htm").string();
    const std::string output = (folder / "out.htm").string();
    test_support::WriteFileBytes(page,
                                 "<!-- note --><form><input type=\"text\" name=\"Name\">"
                                 "<input type=\"checkbox\" name=\"A\" value=\"y\" checked>"
                                 "<select name=\"S\"><option selected>x</option><option>z</option></select></form>");
    EXPECT_TRUE(RenderRecordPageFile(page, "Name: <b>\r\n", output));
    EXPECT_EQ(test_support::ReadFileBytes(output),
              "<form><input type=\"text\" name=\"Name\" value=\"&lt;b&gt;\">"
              "<input type=\"checkbox\" name=\"A\" value=\"y\">"
              "<select name=\"S\"><option>x</option><option>z</option></select></form>");
    // An empty record shows the empty form.
    EXPECT_TRUE(RenderRecordPageFile(page, "", output));
    // The second render rewrites the output, so the earlier filled value must be gone.
    EXPECT_EQ(test_support::ReadFileBytes(output).find("value=\"&lt;b&gt;\""), std::string::npos);
}

// A missing page logs one message, and neither failing call creates the output file.
TEST(RenderRecordPageFile, FailsWithoutAFormPage) {
    test_support::TempFolder folder;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    const std::string missing = (folder / "missing.htm").string();
    const std::string output = (folder / "out.htm").string();
    EXPECT_FALSE(RenderRecordPageFile(missing, "Name: x\r\n", output));
    EXPECT_EQ(sink.messages, std::vector<std::string>{"Could not open " + missing});
    const std::string no_form = (folder / "plain.htm").string();
    test_support::WriteFileBytes(no_form, "<p>no form</p>");
    EXPECT_FALSE(RenderRecordPageFile(no_form, "Name: x\r\n", output));
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
