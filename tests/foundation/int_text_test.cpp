// Whole numbers from settings text.
#include "foundation/int_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Each case pins one input shape: a leading blank or sign is accepted, reading stops at the first
// non-digit, text without digits gives 0, and values out of range clamp to INT_MAX or INT_MIN.
TEST(ParseDecimalIntTest, ReadsLeadingNumber) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},   {" 7", 7},     {"-3", -3},   {"+5", 5},        {"1x", 1},
        {"", 0},      {"abc", 0},    {"-", 0},     {"0", 0},         {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(foundation::ParseDecimalInt(c.text), c.expected) << c.text;
}

}  // namespace
