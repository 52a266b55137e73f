// Escaping filled values and decoding them back, the pair every HTML fill relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/html_escape.h"

using namespace foundation;

namespace {

// The ampersand, the angle brackets and both quotes become references, the single quote as a
// numeric one; every other byte passes through unchanged.
TEST(EscapeHtml, EscapesMarkupAndBothQuotes) {
    EXPECT_EQ(EscapeHtml("A&B \"q\" <x> it's"), "A&amp;B &quot;q&quot; &lt;x&gt; it&#39;s");
    EXPECT_EQ(EscapeHtml("Jos\xC3\xA9 =1+1\r\n"), "Jos\xC3\xA9 =1+1\r\n");
    EXPECT_EQ(EscapeHtml(""), "");
}

// Only lowercase known names and valid decimal or hex numbers decode, and each is decoded once. A
// reference with no ";", an unknown name, or a malformed or out-of-range number stays as typed,
// and a lone "&" does not swallow the reference that follows it.
TEST(DecodeHtml, DecodesKnownReferencesAndKeepsTheRest) {
    struct Case {
        std::string text, decoded;
    };
    const std::vector<Case> cases = {
        {"&amp;&lt;&gt;&quot;&#39;&apos;", "&<>\"''"},
        {"a&nbsp;b",
         "a\xC2\xA0"
         "b"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#233;&#x20AC;&#128512;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"&amp;amp;", "&amp;"},
        {"R&D", "R&D"},            // no ";"
        {"a & b; c", "a & b; c"},  // the ";" belongs to no reference
        {"&copy;", "&copy;"},      // unknown name
        {"&#0;&#xD800;&#x110000;&#;&#x;&#12a;", "&#0;&#xD800;&#x110000;&#;&#x;&#12a;"},
        {"&AMP;", "&AMP;"},
        {"&", "&"},
        {"&&amp;", "&&"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeHtml(c.text), c.decoded) << c.text;
}

// Because "&" is escaped too, text that already looks like a reference survives the round trip.
TEST(DecodeHtml, UndoesEscapeHtml) {
    for (const std::string value : {"A&B \"q\" <x>", "it's", "a > b", "&amp;", "&#65;",
                                    "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
                                    "ez",
                                    "=1+1", ""}) {
        EXPECT_EQ(DecodeHtml(EscapeHtml(value)), value);
    }
}

}  // namespace
