// Date texts in New York time, where daylight saving shows up.
#include "foundation/date_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace {

using foundation::FormatDateMmDdYyyy;
using foundation::ParseDateMmDdYyyy;

class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", "America/New_York", 1);
        tzset();
    }
    void TearDown() override {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST_F(DateTextTest, FormatsTheLocalDate) {
    EXPECT_EQ(FormatDateMmDdYyyy(1173070800 + 12 * 3600), "03-05-2007");  // noon of 5 March 2007
    EXPECT_EQ(FormatDateMmDdYyyy(1173070800 - 1), "03-04-2007");           // a second before its midnight
    EXPECT_EQ(FormatDateMmDdYyyy(4102376400), "12-31-2099");
}

TEST_F(DateTextTest, ParsesToLocalMidnight) {
    const struct {
        const char* text;
        std::time_t expected;
    } cases[] = {
        {"03-05-07", 1173070800},
        {"03-05-2007", 1173070800},
        {"03/05/2007", 1173070800},         // separators are not checked
        {"03-05-2007 10:15", 1173070800},   // the rest after 10 characters is ignored
        {"03-11-2007", 1173589200},         // the day daylight saving starts: midnight is still EST
        {"03-12-2007", 1173672000},         // the next midnight is EDT, 23 hours later
        {"12-31-99", 4102376400},           // two-digit years are 20yy
        {"02-29-2008", 1204261200},         // a leap day
    };
    for (const auto& c : cases) {
        const auto parsed = ParseDateMmDdYyyy(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST_F(DateTextTest, RefusesBadDatesWithoutReadingPastTheText) {
    for (const char* text : {"13-01-2007", "00-01-2007", "01-00-2007", "02-31-2007", "02-29-2007", "04-31-2007",
                             "01-01-1899", "5", "03-05-200", "ab-cd-efgh", "03-05-2O07", "0x-05-2007",
                             "03-05-0", "03-05-2007"}) {
        // Each text copied to the heap at its exact length, so ASan sees a read past its end.
        const std::string copy(text);
        const auto parsed = ParseDateMmDdYyyy(std::string_view(copy.data(), copy.size()));
        if (copy == "03-05-2007") {
            EXPECT_TRUE(parsed.has_value());  // the control case
            continue;
        }
        EXPECT_FALSE(parsed.has_value()) << text;
    }
}

TEST_F(DateTextTest, EmptyTextIsTheClocksTime) {
    platform::FakeClock clock(platform::Clock::TimePoint{} + std::chrono::seconds(1234567890));
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(ParseDateMmDdYyyy(""), std::optional<std::time_t>(1234567890));
}

}  // namespace
