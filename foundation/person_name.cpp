// Splitting and formatting person names.
#include "foundation/person_name.h"

#include <array>
#include <vector>

#include "platform/ascii_case.h"

namespace foundation {

namespace {

constexpr std::array<std::string_view, 9> kSuffixes = {"JR", "JR.", "SR", "SR.", "I", "II", "III", "IV", "V"};

bool IsSuffix(std::string_view word) {
    for (std::string_view suffix : kSuffixes) {
        if (platform::EqualsNoCase(word, suffix)) return true;
    }
    return false;
}

std::vector<std::string> SplitWords(std::string_view name) {
    // Starting with one empty word means an empty name gives one empty word, which becomes an
    // empty last name.
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A blank at the very end starts no new word, so "Ann Lee " gives "Ann" and "Lee ". Two
        // blanks give an empty word: "Ann  Lee" gives three words, and case 3 makes the middle
        // name empty.
        if (name[i] == ' ' && i + 1 < name.size()) {
            words.emplace_back();
        } else {
            words.back() += name[i];
        }
    }
    return words;
}

}  // namespace

PersonName SplitPersonName(std::string_view name) {
    std::vector<std::string> words = SplitWords(name);
    PersonName result;
    switch (words.size()) {
        case 1:
            result.last = std::move(words[0]);
            break;
        case 2:
            result.first = std::move(words[0]);
            result.last = std::move(words[1]);
            break;
        case 3:
            result.first = std::move(words[0]);
            // For example "John Smith Jr" gives last "Smith", suffix "Jr". "John Paul Smith" gives
            // middle "Paul", last "Smith".
            if (IsSuffix(words[2])) {
                result.last = std::move(words[1]);
                result.suffix = std::move(words[2]);
            } else {
                result.middle = std::move(words[1]);
                result.last = std::move(words[2]);
            }
            break;
        case 4:
            result.first = std::move(words[0]);
            result.middle = std::move(words[1]);
            result.last = std::move(words[2]);
            result.suffix = std::move(words[3]);
            break;
        // For example "Mary Ann Lee Smith Jr." gives first "Mary", suffix "Jr.", last "Smith" and
        // middle "Ann Lee".
        default: {
            result.first = std::move(words.front());
            std::size_t end = words.size() - 1;
            if (IsSuffix(words[end])) {
                result.suffix = std::move(words[end]);
                --end;
            }
            result.last = std::move(words[end]);
            // The loop stops before end, so the last name is never repeated in the middle name.
            for (std::size_t i = 1; i < end; ++i) {
                if (words[i].empty()) continue;  // a doubled blank adds no blank to the middle name
                if (!result.middle.empty()) result.middle += ' ';
                result.middle += words[i];
            }
            break;
        }
    }
    return result;
}

std::string FormatNameLastFirst(std::string_view name) {
    // Without this check an empty name would give "," from the empty last name.
    if (name.empty()) return {};
    const PersonName parts = SplitPersonName(name);
    std::string text = parts.last;
    // For example "John Q Smith Jr" formats as "Smith Jr, John Q".
    if (!parts.suffix.empty()) text += " " + parts.suffix;
    text += ',';
    if (!parts.first.empty()) text += " " + parts.first;
    if (!parts.middle.empty()) text += " " + parts.middle;
    return text;
}

}  // namespace foundation
