// Reading filled and served form pages back into record text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/html_form_fill.h"
#include "foundation/html_form_read.h"
#include "platform/clock.h"
#include "tests/support/local_time_clock.h"

using namespace foundation;

namespace {

// The clock is fixed at 03/15/2011 09:05:07 local time, and empty creation_date and Creation_Time
// fields get that date and time. A value already present is kept. An input with no type reads as
// text, and an empty value gives a line like "b: ".
TEST(ExtractRecordFromFormHtml, ReadsEachKindOfField) {
    // The clock arguments are month, day, year, hour, minute and second, in the order the expected
    // record shows.
    platform::FakeClock clock = test_support::ClockAtLocalTime(3, 15, 2011, 9, 5, 7);
    platform::ScopedClock scoped(clock);
    struct Case {
        std::string page;
        std::optional<std::string> record;
    };
    // An unchecked checkbox gives an empty line but an unchecked radio group gives none. Nameless
    // fields and buttons give an empty record rather than no result. A select with nothing
    // selected gives an empty line, but a selected "Select one" placeholder gives no line. An
    // option's text is trimmed and entity-decoded and used in place of its value. A commented-out
    // form and an unclosed select are skipped, and a page with no form gives no result.
    const std::vector<Case> cases = {
        {"<form><input type=text name=a value=\"x y\"><input name=b></form>", "a: x y\r\nb: \r\n"},
        {"<form><input type=hidden name=creation_date value=\"01/02/2010\">"
         "<input type=hidden name=Creation_Time value=\"\"><input type=hidden name=creation_date></form>",
         "creation_date: 01/02/2010\r\nCreation_Time: 09:05:07\r\ncreation_date: 03/15/2011\r\n"},
        {"<form><input type=radio name=r value=1><input type=radio name=r value=2 checked>"
         "<input type=checkbox name=c value=Yes><input type=checkbox name=d value=Yes CHECKED=\"checked\"></form>",
         "r: 2\r\nc: \r\nd: Yes\r\n"},
        // Only the attribute counts, not a name or value holding the word.
        {"<form><input type=checkbox name=checked value=checked><input type=radio name=r value=checked></form>",
         "checked: \r\n"},
        {"<form><input type=\"button\" value=\"Calc\"><textarea>x</textarea><select><option selected>a</select></form>",
         ""},
        {"<form><textarea name=t>a\nb\rc\r\nd</textarea><textarea name=u></textarea></form>",
         "t: a\r\nb\r\nc\r\nd\r\nu: \r\n"},
        {"<form><select name=s><option>Select one</option><option>B</option></select>"
         "<select name=p><option>Select one<option selected>Selected plan</select></form>",
         "s: \r\np: Selected plan\r\n"},
        {"<form><select name=s><option selected>Select one</option><option>B</option></select></form>", ""},
        {"<form><select name=s><option selected value=\"x\">\r\n  Big &amp; &quot;Tall&quot; "
         "\r\n</option></select></form>",
         "s: Big & \"Tall\"\r\n"},
        {"<!-- <form><input name=hidden value=x> --><p>x</p><form><input name=a value=1></form>", "a: 1\r\n"},
        {"<form><input name=a value=1><select name=s><option selected>x", "a: 1\r\n"},  // unclosed select
        {"<input name=a value=1>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractRecordFromFormHtml(c.page, false), c.record) << c.page;
}

// The second argument decides whether a selected placeholder like "Select one" is kept as the
// field's value.
TEST(ExtractRecordFromFormHtml, KeepsAPlaceholderOnlyWhenAsked) {
    const std::string page = "<form><select name=Size><option selected>Select one</option><option>B</select></form>";
    EXPECT_EQ(ExtractRecordFromFormHtml(page, false), "");
    EXPECT_EQ(ExtractRecordFromFormHtml(page, true), "Size: Select one\r\n");
}

// Attributes written as checked="" and selected="" count as set, entities are decoded, and the
// textarea's LF becomes CRLF.
TEST(ExtractRecordFromFormHtml, ReadsThePageAsTheWebViewWritesIt) {
    const std::string page =
        "<form><input type=\"text\" name=\"Name\" value=\"Zed &lt;x&gt; &amp; &quot;y&quot;\">"
        "<input type=\"checkbox\" name=\"Agree\" value=\"Yes\" checked=\"\">"
        "<select name=\"Size\"><option value=\"10\">10</option><option value=\"1\" selected=\"\">1</option></select>"
        "<textarea name=\"Comments\">one\ntwo &amp; three</textarea></form>";
    EXPECT_EQ(ExtractRecordFromFormHtml(page, false),
              "Name: Zed <x> & \"y\"\r\nAgree: Yes\r\nSize: 1\r\nComments: one\r\ntwo & three\r\n");
}

// Each record fills the page and is read back. The values hold quotes, angle brackets, ampersands,
// literal entity text and UTF-8, all of which must survive escaping and decoding.
TEST(ExtractRecordFromFormHtml, GivesBackWhatWasFilled) {
    const std::string page =
        "<form><input type=\"text\" name=\"Name\"><input type=\"radio\" name=\"r\" value=\"a &amp; b\">"
        "<select name=\"s\"><option value=\"1\">&quot;Big&quot; deal</option><option>R&amp;D</option></select>"
        "<textarea name=\"t\"></textarea></form>";
    const std::vector<std::string> records = {
        "Name: A&B \"q\" <x>\r\nr: a & b\r\ns: \"Big\" deal\r\nt: x\r\n",
        "Name: it's\r\nr: a & b\r\ns: R&D\r\nt: one\r\n<b>two</b> & three\r\n",
        "Name: &amp; &#65; =1+1\r\ns: R&D\r\nt: \r\n",
        "Name: Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
        "ez\r\ns: \"Big\" deal\r\nt: a > b\r\n",
    };
    for (const auto& record : records) {
        const auto filled = FillFormFromRecord(page, record);
        ASSERT_TRUE(filled);
        auto read = ExtractRecordFromFormHtml(*filled, false);
        ASSERT_TRUE(read);
        // A record without the radio leaves it unchecked, which gives no line: each comes back as it was.
        EXPECT_EQ(*read, record) << *filled;
        // Filling the read-back record again changes nothing.
        EXPECT_EQ(ExtractRecordFromFormHtml(*FillFormFromRecord(page, *read), false), read);
    }
}

}  // namespace
