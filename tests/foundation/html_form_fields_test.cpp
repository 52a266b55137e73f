// Field lists of form pages and the page conversions of form maintenance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/html_form_fields.h"
#include "foundation/html_page_edit.h"
#include "tests/support/temp_folder.h"

using namespace foundation;

namespace {

// Each case runs ListFormFields on one page and compares both output lists in page order. The
// first case has three radios named size, size and SIZE, which give a single "size" entry, so
// names are compared without case. The input inside the textarea is not listed. In the second case
// the input before the form, the commented-out input and the nameless button are all skipped. A
// kind keeps its page spelling ("Hidden"), and an input with no type gives an empty kind.
TEST(ListFormFields, ListsFieldsInPageOrderAndEachRadioGroupOnce) {
    struct Case {
        std::string page;
        std::vector<std::string> names, kinds;
    };
    const std::vector<Case> cases = {
        {"<form><input type=radio name=size value=s><input type=radio name=size value=m><input type=radio "
         "name=SIZE value=l><input type=radio name=colour value=r><textarea name=t><input name=inside></textarea>"
         "<select name=c><option>a</option></select></form>",
         {"size", "colour", "t", "c"},
         {"radio", "radio", "textarea", "select"}},
        {"<input name=before><form name=f><!-- <input name=old> --><input type=\"button\" value=\"Calc\">"
         "<INPUT TYPE=Hidden NAME=creation_date><input name=plain></form>",
         {"creation_date", "plain"},
         {"Hidden", ""}},
        {"<form></form>", {}, {}},
    };
    for (const auto& c : cases) {
        // Both lists start with a "stale" entry, so a pass shows the function clears its outputs
        // rather than appending to them.
        std::vector<std::string> names = {"stale"}, kinds = {"stale"};
        EXPECT_TRUE(ListFormFields(c.page, names, kinds)) << c.page;
        EXPECT_EQ(names, c.names) << c.page;
        EXPECT_EQ(kinds, c.kinds) << c.page;
    }
    // A page with no form gives false, and the name list is still emptied.
    std::vector<std::string> names = {"stale"}, kinds;
    EXPECT_FALSE(ListFormFields("<input name=a>", names, kinds));
    EXPECT_TRUE(names.empty());
}

// The captcha name matches without case but must match whole, so "captcha_code2" is not the
// captcha. It must also sit inside a form: the bare input gives false.
TEST(FormHasCaptchaField, FindsTheCaptchaInputOnly) {
    EXPECT_TRUE(FormHasCaptchaField("<form><input type=text name=\"CAPTCHA_CODE\"></form>"));
    EXPECT_FALSE(FormHasCaptchaField("<form><input type=text name=\"captcha_code2\"></form>"));
    EXPECT_FALSE(FormHasCaptchaField("<input type=text name=\"captcha_code\">"));
}

// The result keeps the first page's spelling and order. "Email" counts as present because the
// second page has "email", and "Fax" is never reported.
TEST(GetFieldsMissingFromSecond, TakesEachSecondFieldOnce) {
    const std::string first = "<form><input name=Name><input name=Email><input name=Phone></form>";
    const std::string second = "<form><input name=email><input name=Fax></form>";
    EXPECT_EQ(GetFieldsMissingFromSecond(first, second), (std::vector<std::string>{"Name", "Phone"}));
    // A name repeated in the first page is reported once, and the match against "A" ignores case.
    EXPECT_EQ(GetFieldsMissingFromSecond("<form><input name=a><input name=a></form>", "<form><input name=A></form>"),
              std::vector<std::string>{"a"});
    // If the second page has no form, every field of the first is missing; if the first has no
    // form, there is nothing to report.
    EXPECT_EQ(GetFieldsMissingFromSecond(first, "no form"), (std::vector<std::string>{"Name", "Email", "Phone"}));
    EXPECT_TRUE(GetFieldsMissingFromSecond("no form", second).empty());
}

// The old attribute is removed wherever it stands, whatever its case or quoting, and the new one
// is appended just before the closing '>'. Removal leaves the blank that preceded it, so a double
// space appears, and any blank before the '>' is dropped. In the first case, removing action="old"
// from `<form action="old" method="post" >` leaves `<form  method="post"`, and then `
// action="…&amp;…">` is added. A lookalike name such as data-action is untouched, '&' and '"' are
// escaped, and an unterminated "<form" gains a closing '>'.
TEST(SetHtmlTagAttribute, ReplacesTheAttributeAtTheEnd) {
    struct Case {
        std::string tag, name, value, result;
    };
    const std::vector<Case> cases = {
        {R"(<form action="old" method="post" >)", "action", "https://x/f.php?a=1&b=2",
         R"(<form  method="post" action="https://x/f.php?a=1&amp;b=2">)"},
        {R"(<form method="post">)", "action", "a.php", R"(<form method="post" action="a.php">)"},
        {R"(<form data-action="k" ACTION=old method=post action='x'>)", "action", "\"q\"",
         R"(<form data-action="k"  method=post action="&quot;q&quot;">)"},
        {"<form", "action", "a", R"(<form action="a">)"},
    };
    for (const auto& c : cases) EXPECT_EQ(SetHtmlTagAttribute(c.tag, c.name, c.value), c.result) << c.tag;
}

// The leading comment is removed from the output. The select name is matched without case, and its
// old options are replaced by a "Select" placeholder plus one option per tab-separated entry, each
// on its own CRLF-and-tab line. The trailing tab adds no empty option, '&' becomes "&amp;", and
// the select named "Other" is left as it was.
TEST(ReplaceSelectOptions, WritesTheListIntoTheNamedSelects) {
    const std::string page =
        "<!-- c --><form><select name=\"location_016A\"><option>Old</option></select>"
        "<select name=\"Other\"><option>X</option></select></form>";
    EXPECT_EQ(ReplaceSelectOptions(page, "Location_016a", "North\tSouth\tR&D\t"),
              "<form><select name=\"location_016A\">\r\n\t<option>Select</option>\r\n\t<option>North</option>\r\n"
              "\t<option>South</option>\r\n\t<option>R&amp;D</option>\r\n</select>"
              "<select name=\"Other\"><option>X</option></select></form>");
    // Both selects, "a" and "A", are rewritten, including one whose option had no end tag. The
    // list may also be split by CRLF or LF.
    EXPECT_EQ(ReplaceSelectOptions("<form><select name=a></select><select name=A><option>y</select></form>", "a",
                                   "One\r\nTwo\nThree"),
              "<form><select name=a>\r\n\t<option>Select</option>\r\n\t<option>One</option>\r\n\t<option>Two</option>"
              "\r\n\t<option>Three</option>\r\n</select><select name=A>\r\n\t<option>Select</option>\r\n\t<option>One"
              "</option>\r\n\t<option>Two</option>\r\n\t<option>Three</option>\r\n</select></form>");
    // A page with no form gives no result.
    EXPECT_EQ(ReplaceSelectOptions("<select name=a></select>", "a", "x\t"), std::nullopt);
}

// With true, only the form is kept: it is wrapped in CRLF-separated html and body tags, and a CRLF
// goes before "</form>". With false, the surrounding text stays and only the submit input is
// dropped. A page without a form still loses its reset input but is not wrapped.
TEST(TrimFormPageText, KeepsTheFormAndDropsItsButtons) {
    const std::string page = "<p>x</p><form a=1><input type=text name=n><input type=submit></form><p>y</p>";
    EXPECT_EQ(TrimFormPageText(true, page),
              "<html>\r\n<body>\r\n<form a=1><input type=text name=n>\r\n</form>\r\n</body>\r\n</html>\r\n");
    EXPECT_EQ(TrimFormPageText(false, page), "<p>x</p><form a=1><input type=text name=n></form><p>y</p>");
    EXPECT_EQ(TrimFormPageText(true, "<p>no form</p><input type=reset>"), "<p>no form</p>");
}

}  // namespace

namespace {

// The return is 1 when the file was rewritten, and the written text has lost its comment. A page
// with no form returns 0 and keeps its bytes exactly, comment included, and a missing file returns
// 0 without being created.
TEST(ReplaceSelectOptionsInFile, RewritesOnlyAFormPage) {
    test_support::TempFolder folder;
    const auto page = folder / "branches.htm";
    test_support::WriteFileBytes(page, "<!-- c --><form><select name=\"b\"><option>Old</option></select></form>");
    EXPECT_EQ(ReplaceSelectOptionsInFile(page.string(), "B", "North\t"), 1);
    EXPECT_EQ(test_support::ReadFileBytes(page),
              "<form><select name=\"b\">\r\n\t<option>Select</option>\r\n\t<option>North</option>\r\n</select></form>");

    const auto plain = folder / "plain.htm";
    test_support::WriteFileBytes(plain, "<!-- c --><select name=\"b\"></select>");
    EXPECT_EQ(ReplaceSelectOptionsInFile(plain.string(), "b", "North\t"), 0);
    EXPECT_EQ(test_support::ReadFileBytes(plain), "<!-- c --><select name=\"b\"></select>");

    EXPECT_EQ(ReplaceSelectOptionsInFile((folder / "missing.htm").string(), "b", "North\t"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.htm"));
}

// The page is written again before each call, so both modes start from the same text. A missing
// file gives false and is not created.
TEST(TrimFormPageFile, WritesTheTrimmedPageBack) {
    test_support::TempFolder folder;
    const auto page = folder / "p.htm";
    const std::string text = "<p>x</p><form a=1><input type=text name=n><input type=submit></form><p>y</p>";
    test_support::WriteFileBytes(page, text);
    EXPECT_TRUE(TrimFormPageFile(false, page.string()));
    EXPECT_EQ(test_support::ReadFileBytes(page), "<p>x</p><form a=1><input type=text name=n></form><p>y</p>");
    test_support::WriteFileBytes(page, text);
    EXPECT_TRUE(TrimFormPageFile(true, page.string()));
    EXPECT_EQ(test_support::ReadFileBytes(page),
              "<html>\r\n<body>\r\n<form a=1><input type=text name=n>\r\n</form>\r\n</body>\r\n</html>\r\n");
    EXPECT_FALSE(TrimFormPageFile(true, (folder / "missing.htm").string()));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.htm"));
}

}  // namespace
