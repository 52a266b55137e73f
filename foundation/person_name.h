// A person's name taken apart into first, middle, last name and suffix, and written "Last Suffix, First Middle".
#pragma once

#include <string>
#include <string_view>

namespace foundation {

struct PersonName {
    std::string first;
    std::string middle;
    std::string last;
    std::string suffix;
};

// Words are cut at every blank followed by another character, so two blanks give an empty word and a blank at
// the very end stays with the last word. One word: the last name. Two: first, last. Three: first, last, suffix
// when the third is in the suffix table (JR, JR., SR, SR., I, II, III, IV, V; ASCII case ignored), else first,
// middle, last. Four: first, middle, last, suffix. Five or more: the first word is the first name, the last word
// the last name, or the suffix with the word before it the last name when it is in the table; the words between
// form the middle name, joined by one blank.
PersonName SplitPersonName(std::string_view name);

// Empty for an empty name; otherwise the last name, a blank and the suffix when there is one, a comma, then a
// blank and the first name and a blank and the middle name when there are.
std::string FormatNameLastFirst(std::string_view name);

}  // namespace foundation
