// Decimal texts and amounts, independent of the locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/number_text.h"

using namespace foundation;

namespace {

// The cases show three things. A negative value below one keeps no leading zero ("-.50"). A result
// that rounds to zero loses its sign (-0.001 gives "0.00"). Rounding works on the stored double,
// so 9.995 gives "9.99" while 0.125 gives "0.13".
TEST(FormatDoubleAsDecimal, RoundsTiesAwayFromZero) {
    struct Case {
        int decimals;
        double value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {2, 3.5, "3.50"},     {2, 0.05, "0.05"},      {2, 12, "12.00"},
        {2, -3.5, "-3.50"},   {2, -0.5, "-.50"},      {2, 0.125, "0.13"},
        {2, 2.675, "2.67"},  // 2.675 is stored just below
        {2, -0.125, "-.13"},  {2, 9.995, "9.99"},     {2, 9.999, "10.00"},
        {2, 0, "0.00"},       {2, -0.001, "0.00"},    {0, 2.5, "3"},
        {0, 0.4, "0"},        {4, 1.23456, "1.2346"}, {2, 1e20, "100000000000000000000.00"},
        {3, 0.0005, "0.001"}, {1, -99.95, "-100.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDoubleAsDecimal(c.decimals, c.value), c.text) << c.value << " with " << c.decimals;
    }
}

// Digits past the fourth decimal are dropped, not rounded, so "+3.99999" gives 3.9999. Reading
// stops at the first character that cannot continue a number, so "1,5" gives 1, and a lone sign or
// point gives 0.
TEST(ParseAmount, IgnoresDigitsPastTheFourthDecimal) {
    struct Case {
        std::string text;
        double value;
    };
    const std::vector<Case> cases = {
        {"1.234567", 1.2345},
        {"-2.5", -2.5},
        {"abc", 0},
        {"", 0},
        {"  12", 12},
        {"+3.99999", 3.9999},
        {"-.5", -0.5},
        {"7.", 7},
        {"12.50 USD", 12.5},
        {"1,5", 1},
        {"-", 0},
        {".", 0},
        {std::string(200, '9').substr(0, 3) + "." + std::string(150, '9'), 999.9999},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ParseAmount(c.text), c.value) << c.text;
    }
}

// There are 120 leading zeros before the digits, yet the value comes out exact.
TEST(ParseAmount, ReadsLongTexts) {
    // Texts past the old 103-character limit are read too.
    EXPECT_DOUBLE_EQ(ParseAmount(std::string(120, '0') + "42.125"), 42.125);
}

}  // namespace
