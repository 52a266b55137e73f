// Attribute, comment and input scanners over real tag texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/html_scanners.h"

using namespace foundation;

namespace {

// Every case reads "type". A name must match whole and stand outside quoted values, so data-type,
// subtype and "type=" inside a value do not count. The element name is not an attribute either.
// Blanks and line breaks may surround '=', an unclosed quote runs to the end, and a name without
// '=' or with nothing after it gives "".
TEST(GetAttributeValue, MatchesWholeAttributeNamesOutsideQuotes) {
    struct Case {
        std::string tag, value;
    };
    const std::vector<Case> cases = {
        {"type='submit'", "submit"},
        {"type=submit name=x", "submit"},
        {"<input name=a>", ""},
        {"<input data-type=\"x\" type=\"submit\">", "submit"},
        {"<input value=\"type=text\" type=file>", "file"},
        {"type = \"a b\"", "a b"},
        {"type=\"abc", "abc"},
        {"<INPUT TYPE=\"Submit\">", "Submit"},
        {"<input type=file>", "file"},
        {"<input checked type=checkbox>", "checkbox"},
        {"<input type name=x>", ""},  // "type" without "=" is no value
        {"<input\ttype\r\n=\n'radio'>", "radio"},
        {"<input type=>", ""},
        {"<input name='it''s' type=reset>", "reset"},
        {"<input value='a \"type=x\" b' type=text>", "text"},
        {"<input subtype=x>", ""},
        {"<type name=x>", ""},  // the element name is no attribute
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetAttributeValue(c.tag, "type"), c.value) << c.tag;
    }
    // An empty attribute name gives "".
    EXPECT_EQ(GetAttributeValue("<input type=x>", ""), "");
}

// A comment ends at the first "-->", so "<!-->" is removed whole and a nested opener leaves a
// stray "-->". An unclosed comment is kept as it is.
TEST(RemoveHtmlComments, RemovesClosedCommentsOnly) {
    struct Case {
        std::string text, result;
    };
    const std::vector<Case> cases = {
        {"a<!-- x -->b", "ab"},
        {"a<!-- open", "a<!-- open"},
        {"a<!--1-->b<!--2-->c", "abc"},
        {"a<!--1-->b<!--open", "ab<!--open"},
        {"<!-->x", "x"},
        {"no comment", "no comment"},
        {"a<!-- <!-- -->b-->", "ab-->"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        RemoveHtmlComments(text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// Submit, reset and file inputs are removed whatever the case of their type, and types that only
// resemble these ("SUBMIT-ish", image) stay. The word in a value does not count, and an unclosed
// tag is left alone.
TEST(RemoveSubmitResetFileInputs, LeavesOnlyInputsThatCarryData) {
    struct Case {
        std::string text, result;
    };
    const std::vector<Case> cases = {
        {"<form><input type=text name=a><INPUT TYPE=\"Submit\"><input type='file' name=f><input type=reset></form>",
         "<form><input type=text name=a></form>"},
        {"x<input type=submit", "x<input type=submit"},
        {"<input type=text><input type=submit><input type=hidden>", "<input type=text><input type=hidden>"},
        {"<input value=\"submit\" type=text>", "<input value=\"submit\" type=text>"},
        {"<input type=image><input type=\"SUBMIT-ish\">", "<input type=image>"},
        // Removing the inner tag joins a new submit input, which goes too.
        {"<in<input type=file>put type=submit>", ""},
        {"<input type=submit><input type=submit>", ""},
    };
    // In the joined-tag case, a tag formed by one removal is removed as well, so the whole text
    // ends up empty.
    for (const auto& c : cases) {
        std::string text = c.text;
        RemoveSubmitResetFileInputs(text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

}  // namespace
