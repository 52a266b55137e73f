// Names as submitters type them, written "Last, First".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/person_name.h"

using namespace foundation;

namespace {

TEST(FormatNameLastFirst, OneToFourWords) {
    struct Case {
        std::string name, text;
    };
    const std::vector<Case> cases = {
        {"John Smith", "Smith, John"},
        {"John Q Smith", "Smith, John Q"},
        {"John Smith JR", "Smith JR, John"},
        {"John Smith jr.", "Smith jr., John"},
        {"Smith", "Smith,"},
        {"John  Smith", "Smith, John"},  // two blanks: an empty middle word
        {"", ""},
        {"John Q Smith Sr", "Smith Sr, John Q"},
        {"Mary Ann de Cruz", "de Cruz, Mary Ann"},  // four words: the last is the suffix
        {"John Smith ", "Smith , John"},            // a blank at the end stays with the last word
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNameLastFirst(c.name), c.text) << c.name;
    }
}

TEST(FormatNameLastFirst, FiveWordsAndMore) {
    struct Case {
        std::string name, text;
    };
    const std::vector<Case> cases = {
        {"Mary Ann de la Cruz", "Cruz, Mary Ann de la"},
        {"John Paul Mary Smith III", "Smith III, John Paul Mary"},
        {"A B  C D", "D, A B C"},  // the empty word adds no blank
        {"a b c d e f g", "g, a b c d e f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNameLastFirst(c.name), c.text) << c.name;
    }
}

TEST(SplitPersonName, FillsEachPart) {
    const PersonName three = SplitPersonName("Ann Lee IV");
    EXPECT_EQ(three.first, "Ann");
    EXPECT_EQ(three.middle, "");
    EXPECT_EQ(three.last, "Lee");
    EXPECT_EQ(three.suffix, "IV");
    const PersonName long_name = SplitPersonName(std::string(300, 'x') + " " + std::string(300, 'y'));
    EXPECT_EQ(long_name.first.size(), 300u);  // no 255-character cut
    EXPECT_EQ(long_name.last.size(), 300u);
}

}  // namespace
