// A received PayPal notice reaches the default printer of a private CUPS scheduler.
#include <gtest/gtest.h>

#include "mail/paypal_notice_print.h"
#include "mail/plugin_host.h"
#include "tests/support/cups_peer.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace mail;

namespace {

// Checks how a received PayPal notice is printed. PayPalNoticePrintText turns each CR, CRLF or LF
// into a single LF and adds a final LF when the text does not already end with one; empty text
// stays empty. With a private CUPS peer set as the server, PrintPayPalNotice queues one job named
// "PayPal form received" holding that text. A PluginHost with no plugin returns no text and prints
// only the PAYPAL_TRANSACTION form, so exactly one job arrives.
TEST(PayPalNoticePrint, LinesEndWithLineFeeds) {
    struct Case {
        const char* received;
        const char* printed;
    } cases[] = {
        {"XXXPAYPAL1: \r\nfirst_name: Ann\r\n", "XXXPAYPAL1: \nfirst_name: Ann\n"},
        {"a\rb\nc", "a\nb\nc\n"},
        {"a\r\n\r\nb\n\n", "a\n\nb\n\n"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PayPalNoticePrintText(c.received), c.printed) << c.received;
}

TEST(PayPalNoticePrint, OneJobOnTheDefaultPrinter) {
    auto cups = test_support::StartCupsPeer();
    test_support::ScopedCupsServer server(*cups);
    PrintPayPalNotice("XXXPAYPAL1: \r\nfirst_name: Ann\r\n");
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "PayPal form received");
    EXPECT_EQ(jobs[0].document, "XXXPAYPAL1: \nfirst_name: Ann\n");
}

TEST(PayPalNoticePrint, ThePluginHostPrintsWhenNoPluginIsThere) {
    auto cups = test_support::StartCupsPeer();
    test_support::ScopedCupsServer server(*cups);
    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current(folder.path());
    PluginHost host;  // no main.so, the company's flag unset: the default printer
    EXPECT_FALSE(host.CallOnInternetFormReceived1("PAYPAL_TRANSACTION", "first_name: Ann\r\n",
                                                  "XXXPAYPAL1: \r\nfirst_name: Ann\r\n")
                     .text);
    host.CallOnInternetFormReceived1("Loan", "Name: Ann\r\n", "Name: Ann\r\n");  // not PayPal: not printed
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "PayPal form received");
    EXPECT_EQ(jobs[0].document, "XXXPAYPAL1: \nfirst_name: Ann\n");
}

}  // namespace
