// Case folding touches ASCII letters only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ascii_case.h"

namespace {

// Only A to Z fold: '[' right after 'Z' and the byte 0xC3 stay as they are, so the two UTF-8
// letters remain different.
TEST(AsciiCaseFolding, FoldsAsciiLettersOnly) {
    EXPECT_TRUE(platform::EqualsNoCase("Config", "CONFIG"));
    EXPECT_FALSE(platform::EqualsNoCase("\xC3\x89", "\xC3\xA9"));  // É and é stay different
    EXPECT_FALSE(platform::EqualsNoCase("ab", "abc"));
    EXPECT_EQ(platform::AsciiLower('Z'), 'z');
    EXPECT_EQ(platform::AsciiLower('['), '[');
    EXPECT_EQ(platform::AsciiLower('\xC3'), '\xC3');
}

// Bytes compare as unsigned after folding to lower case, so 0xC3 sorts after 'z' and a prefix
// sorts before the longer string.
TEST(AsciiCaseFolding, CompareOrdersFoldedUnsignedBytes) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"abc", "ABD", -1},    {"B", "a", 1},     {"a", "A", 0}, {"", "", 0},
        {"a", "", 1},          {"_", "a", -1},  // '_' (95) sorts before the folded letters, as on NTFS
        {"z", "\xC3\xA9", -1}, {"ab", "abc", -1},
    };
    for (const auto& c : cases) {
        const int result = platform::CompareNoCase(c.a, c.b);
        // Reduces any magnitude of the result to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
