// Filling form pages field by field and from whole records, against small real pages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/html_form_clear.h"
#include "foundation/html_form_fill.h"
#include "foundation/text_helpers.h"

using namespace foundation;

namespace {

// A select of 400 options, longer than the tag limit older versions of these pages had to respect.
std::string LongSelect() {
    std::string page = "<form><select name=\"Big\">";
    for (int i = 0; i < 400; ++i) {
        page += "<option value=\"v" + std::to_string(i) + "\">Option number " + std::to_string(i) +
                " with a long descriptive text</option>";
    }
    return page + "</select></form>";
}

// In each case the result is either the expected page or no result. For a text input the new value
// attribute goes right after the name and the old value is kept behind it. A chosen select option
// is rewritten as `<OPTION selected value="…">…</OPTION>`, and its value becomes the given text
// even when the option matched by its label ("Large" replaces "l"). Option values match exactly
// before labels or substrings are tried, names match whole and without case, and checkbox values
// match without case and after entity decoding.
TEST(SetFormFieldValue, SetsEachKindOfField) {
    struct Case {
        std::string page, name, value;
        std::optional<std::string> result;
    };
    const std::vector<Case> cases = {
        {R"(<input type="text" name="City" value="x">)", "City", "Boston",
         R"(<input type="text" name="City" value="Boston" value="x">)"},
        {R"(<input type="radio" name="colour" value="red"><input type="radio" name="colour" value="blue">)", "colour",
         "blue",
         R"(<input type="radio" name="colour" value="red"><input type="radio" name="colour" checked value="blue">)"},
        // The value 1 is not the option 10.
        {R"(<select name="Size"><option value="10">10</option><option value="1">1</option></select>)", "Size", "1",
         R"(<select name="Size"><option value="10">10</option><OPTION selected value="1">1</OPTION></select>)"},
        // Found by the option's text.
        {R"(<select name="S"><option value="s">Small</option><option value="l">Large</option></select>)", "S", "Large",
         R"(<select name="S"><option value="s">Small</option><OPTION selected value="Large">Large</OPTION></select>)"},
        // Options without their end tag.
        {R"(<select name="c"><option>Red<option>Blue</select>)", "c", "Blue",
         R"(<select name="c"><option>Red<OPTION selected value="Blue">Blue</OPTION></select>)"},
        // Only the last resort takes an option that merely contains the value.
        {R"(<select name="p"><option>Basic plan</option><option>Gold plan</option></select>)", "p", "gold",
         R"(<select name="p"><option>Basic plan</option><OPTION selected value="gold">gold</OPTION></select>)"},
        // A name is matched whole.
        {"<input name=phone2><input name=phone>", "phone", "555",
         "<input name=phone2><input name=phone value=\"555\">"},
        {"<input name=phone>", "PHONE", "555", "<input name=phone value=\"555\">"},
        {"<input value=\"name=phone\" name=x><input name='phone'/>", "phone", "1",
         "<input value=\"name=phone\" name=x><input name='phone' value=\"1\"/>"},
        // A radio of another group that holds the value is not this field's choice.
        {R"(<input type="radio" name="colour" value="red"><input type="radio" name="car" value="blue">)", "colour",
         "blue", std::nullopt},
        {R"(<input type="checkbox" name="Agree" value="Yes">)", "Agree", "yes",
         R"(<input type="checkbox" name="Agree" checked value="Yes">)"},
        {R"(<input type="checkbox" name="c" value="R&amp;D">)", "c", "R&D",
         R"(<input type="checkbox" name="c" checked value="R&amp;D">)"},
        {R"(<textarea name="Comments"></textarea>)", "Comments", "</textarea><b>",
         R"(<textarea name="Comments">&lt;/textarea&gt;&lt;b&gt;</textarea>)"},
        {R"(<textarea name="Comments">old</textarea>)", "Comments", "new",
         R"(<textarea name="Comments">newold</textarea>)"},
        // Escaped values cannot leave their attribute.
        {R"(<input type="text" name="Name">)", "Name", "x\" onfocus=\"alert(1)",
         R"x(<input type="text" name="Name" value="x&quot; onfocus=&quot;alert(1)">)x"},
        {R"(<select name="s"><option>a</option></select>)", "s", "x onfocus=y", std::nullopt},
        {R"(<input type="text" name="Name">)", "", "x", std::nullopt},
        {R"(<input type="text" name="Name">)", "Missing", "x", std::nullopt},
        {R"(<select name="s"><option>a</option></select>)", "s", "b", std::nullopt},
        {R"(<select name="s"><option>a</option>)", "s", "a", std::nullopt},  // no "</select"
        {R"(<a name="Name">x</a><input name="Name">)", "Name", "x", std::nullopt},
    };
    // The page itself is the failure message, which points to the case that broke.
    for (const auto& c : cases) EXPECT_EQ(SetFormFieldValue(c.page, c.name, c.value), c.result) << c.page;
}

// Only option 399 is rewritten: its long label disappears while option 398 keeps its own.
TEST(SetFormFieldValue, SelectsTheLastOfFourHundredOptions) {
    const std::string page = LongSelect();
    ASSERT_GT(page.size(), 20000u);
    const auto filled = SetFormFieldValue(page, "Big", "v399");
    ASSERT_TRUE(filled);
    EXPECT_NE(filled->find("<OPTION selected value=\"v399\">v399</OPTION></select>"), std::string::npos);
    EXPECT_EQ(filled->find("Option number 399"), std::string::npos);
    EXPECT_NE(filled->find("Option number 398"), std::string::npos);
}

// The search covers the whole option markup without case, so "1" finds value="10" in the first
// option. The result runs to the end tag when there is one, or else to the next "<option".
TEST(FindOptionContaining, GivesTheFirstOptionHoldingTheText) {
    const std::string select = R"(<select name="s"><option value="10">Ten</option><option>One<option>Eleven</select>)";
    EXPECT_EQ(FindOptionContaining(select, "TEN"), R"(<option value="10">Ten</option>)");
    EXPECT_EQ(FindOptionContaining(select, "1"), R"(<option value="10">Ten</option>)");
    EXPECT_EQ(FindOptionContaining(select, "one"), "<option>One");
    EXPECT_EQ(FindOptionContaining(select, "Eleven"), "<option>Eleven");
    EXPECT_EQ(FindOptionContaining(select, "Twelve"), std::nullopt);
}

// Record lines take the form "Name: value", and lines that do not start a field continue the
// previous field's value. "see you: soon" continues, since the text before its ':' holds a blank.
// Blank leading and trailing lines are dropped, inner line ends become CRLF, double spaces shrink
// to one, and tabs and control bytes vanish ("\t Ann\tB\x01 " becomes "AnnB"). A repeated field is
// filled twice, with the later value ending up first. A text without a colon before any field is
// skipped, and a final line with no line end is still read. Blank or unknown fields leave the page
// unchanged, while an empty record gives no result.
TEST(FillFormFromRecord, ReadsRecordLinesIntoTheirFields) {
    struct Case {
        std::string page, record;
        std::optional<std::string> result;
    };
    const std::string area = R"(<textarea name="Comments"></textarea>)";
    const std::string text = R"(<input type="text" name="Name">)";
    const std::vector<Case> cases = {
        {area, "Comments: one\r\ntwo\r\nthree\r\n", "<textarea name=\"Comments\">one\r\ntwo\r\nthree</textarea>"},
        // A line whose ":" comes first starts a field, even one the page lacks.
        {area, "Comments: one\r\nSubmit: Send\r\n", "<textarea name=\"Comments\">one</textarea>"},
        {area, "Comments: one\r\nNote:call me\r\n", "<textarea name=\"Comments\">one</textarea>"},
        {area, "Comments: one\r\nsee you: soon\r\n", "<textarea name=\"Comments\">one\r\nsee you: soon</textarea>"},
        {area, "Comments: \r\none\r\n\r\n", "<textarea name=\"Comments\">one</textarea>"},
        {area, "Comments: a\n\nb\r\n", "<textarea name=\"Comments\">a\r\n\r\nb</textarea>"},
        {text, "Name: a\r\nName: b\r\n", R"(<input type="text" name="Name" value="b" value="a">)"},
        {text, "Name: Jos\xC3\xA9  Lee\r\n", "<input type=\"text\" name=\"Name\" value=\"Jos\xC3\xA9 Lee\">"},
        {text, "Name:\t Ann\tB\x01 \r\n", R"(<input type="text" name="Name" value="AnnB">)"},
        {text, "no colon here\r\nName: x", R"(<input type="text" name="Name" value="x">)"},
        {text, "Name:   \r\n", text},
        {text, "Other: x\r\n", text},
        {text, "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FillFormFromRecord(c.page, c.record), c.result) << c.record;
}

// The result is the offset in the first text where the match starts. Blanks, including CR and LF,
// are skipped on both sides and case is ignored, so "in put" matches at 2. An empty text, an empty
// pattern or a pattern of blanks only gives npos.
TEST(FindStringLoose, SkipsBlanksAndCase) {
    EXPECT_EQ(FindStringLoose("<INPUT\r\n type = \"text\" name=\"a\">", "<input type=\"text\""), 0u);
    EXPECT_EQ(FindStringLoose("xx<in put>", "<input>"), 2u);
    EXPECT_EQ(FindStringLoose("<input>", "<select"), std::string::npos);
    EXPECT_EQ(FindStringLoose("", "a"), std::string::npos);
    EXPECT_EQ(FindStringLoose("a", ""), std::string::npos);
    EXPECT_EQ(FindStringLoose("abc", "   "), std::string::npos);
}

// Inside a form, the checked attribute is removed from radios and checkboxes in any case,
// including checked="" and one just before "/". The radio before the form, the text input and the
// name "checked_items" keep their text. Both "selected" and selected="selected" are removed, but a
// value holding " selected" is kept, and a page without a form gives no result.
TEST(ClearChoices, RemovesOnlyTheAttributes) {
    EXPECT_EQ(ClearCheckedInputs(R"(<form><input type="checkbox" name="checked_items" value="a" CHECKED></form>)"),
              R"(<form><input type="checkbox" name="checked_items" value="a"></form>)");
    EXPECT_EQ(ClearCheckedInputs("<input type=radio name=r checked><form><input type=radio name=r checked=\"\">"
                                 "<input type=text name=t checked><input type=Radio name=s checked/></form>"),
              "<input type=radio name=r checked><form><input type=radio name=r>"
              "<input type=text name=t checked><input type=Radio name=s/></form>");
    EXPECT_EQ(
        ClearSelectedOptions(R"(<form><select name="s"><option selected>Nothing selected</option></select></form>)"),
        R"(<form><select name="s"><option>Nothing selected</option></select></form>)");
    EXPECT_EQ(ClearSelectedOptions("<form><select name=a><option>x<option selected=\"selected\">y</select>"
                                   "<select name=b><option SELECTED value=\" selected\">z</option></select></form>"),
              "<form><select name=a><option>x<option>y</select>"
              "<select name=b><option value=\" selected\">z</option></select></form>");
    EXPECT_EQ(ClearCheckedInputs("<input type=radio checked>"), std::nullopt);
    EXPECT_EQ(ClearSelectedOptions("<select><option selected></select>"), std::nullopt);
}

}  // namespace
