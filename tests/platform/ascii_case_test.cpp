// Case folding touches ASCII letters only, and the listing order never calls two distinct names equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ascii_case.h"

namespace {

TEST(AsciiCase, FoldsAsciiLettersOnly) {
    EXPECT_TRUE(platform::EqualsNoCase("Config", "CONFIG"));
    EXPECT_FALSE(platform::EqualsNoCase("\xC3\x89", "\xC3\xA9"));  // É and é stay different
    EXPECT_FALSE(platform::EqualsNoCase("ab", "abc"));
    EXPECT_EQ(platform::AsciiLowerCopy("A\xC3\x89Z["), "a\xC3\x89z[");
    EXPECT_EQ(platform::AsciiUpperCopy("a\xC3\xA9z`"), "A\xC3\xA9Z`");
}

TEST(AsciiCase, CompareOrdersFoldedUnsignedBytes) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"abc", "ABD", -1}, {"B", "a", 1}, {"a", "A", 0}, {"", "", 0}, {"a", "", 1},
        {"_", "a", -1},     // '_' (95) sorts before the folded letters, as on NTFS
        {"z", "\xC3\xA9", -1}, {"ab", "abc", -1},
    };
    for (const auto& c : cases) {
        const int result = platform::CompareNoCase(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    std::vector<std::string> names = {"b.TXT", "README", "a.txt", "C.htm", "B.txt", ".hid", "sub"};
    std::sort(names.begin(), names.end(), platform::LessNoCaseThenBytes);
    EXPECT_EQ(names, (std::vector<std::string>{".hid", "a.txt", "B.txt", "b.TXT", "C.htm", "README", "sub"}));
}

}  // namespace
