/*
 * Matches names against "*" and "?" patterns with ASCII case ignored, and retries a pattern ending
 * in ".*" without that ending.
 */
#include "platform/wildcard.h"

#include "platform/ascii_case.h"

namespace platform {
namespace {

bool MatchesPlain(std::string_view pattern, std::string_view name) {
    // Greedy scan that backs up to the last "*" on a mismatch: linear in practice, never recursive.
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // For example, "a*c" against "abcbc" first matches "abc" and then fails on the last
            // "b". It restarts just after the star, one name character further on, and ends on the
            // final "c".
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (MatchesPlain(pattern, name)) return true;
    // "*.*" fails the plain match on "README"; the retry with "*" then matches it.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        return MatchesPlain(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

}  // namespace platform
