// The pending opt-in list and the opt-out list, on a program folder of their own, with the injectable clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "mail/opt_in_manager.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WriteFileBytes;

namespace {

// Tests COptInManager's two lists in a temporary current folder with a fake clock. The pending
// list is a binary file of 264-byte records: a 128-byte key field, a 128-byte reference field and
// 8 bytes of time. The opt-out list is text with one address per line. AddPending purges expired
// records and appends one with a fresh numeric key, and TakePending removes the record for a key
// and returns its reference. Both refuse, leaving the file byte for byte as it was, when the list
// is locked by another process, is a folder, or the input is out of range. Separate tests cover
// command parsing and the double opt-in policy.
constexpr std::int64_t kDay = 24 * 60 * 60;

class OptInTest : public ::testing::Test {
protected:
    TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};

    // Returns the raw bytes of the pending list, padding included.
    std::string Pending() { return ReadFileBytes(folder / kOptInListFile); }
    std::string OptOut() { return ReadFileBytes(folder / kOptOutListFile); }
    void Advance(std::int64_t seconds) { clock.Advance(std::chrono::seconds(seconds)); }
    // Uses a new manager for every call, so each registration goes through the file rather than
    // through object state.
    std::string Add(const std::string& reference) {
        std::string key;
        EXPECT_TRUE(COptInManager().AddPending(reference, key)) << reference;
        return key;
    }
};

// A valid key is exactly kOptInKeyDigits decimal digits; the record layout below gives it 12
// bytes.
bool IsKey(const std::string& key) {
    return key.size() == kOptInKeyDigits && key.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(OptInTest, FirstRegistrationWritesOnePackedRecord) {
    const std::int64_t now = platform::NowSeconds();
    const std::string key = Add("Loan\\17");
    ASSERT_TRUE(IsKey(key)) << key;
    const std::string bytes = Pending();
    // 264 is 128 for the key field, plus 128 for the reference field, plus 8 for the time.
    ASSERT_EQ(bytes.size(), 264u);
    EXPECT_EQ(bytes.substr(0, 12), key);
    EXPECT_EQ(bytes.substr(12, 116), std::string(116, '\0'));
    EXPECT_EQ(bytes.substr(128, 7), "Loan\\17");
    EXPECT_EQ(bytes.substr(135, 121), std::string(121, '\0'));
    std::string time;
    // Expects the time as a 64-bit little-endian value: byte i holds bits 8i to 8i+7. For example,
    // 0x0102 is stored as 0x02, 0x01 and then six zero bytes.
    for (int i = 0; i < 8; ++i) time.push_back(static_cast<char>((static_cast<std::uint64_t>(now) >> (8 * i)) & 0xff));
    EXPECT_EQ(bytes.substr(256, 8), time);
}

TEST_F(OptInTest, RegistrationsInOneSecondGetDistinctKeysWithoutWaiting) {
    const std::string first = Add("Loan\\1");
    const std::string second = Add("Loan\\2");
    EXPECT_NE(first, second);
    // Keys differ even within the same second, and the clock was never asked to sleep.
    EXPECT_EQ(clock.TotalSlept().count(), 0);
    const auto records = UnpackPendingOptIns(Pending());
    ASSERT_EQ(records.size(), 2u);
    // Records stay in registration order.
    EXPECT_EQ(records[0].key, first);
    EXPECT_EQ(records[1].reference, "Loan\\2");
}

TEST_F(OptInTest, RegistrationPurgesRecordsOlderThanFourteenDays) {
    const std::int64_t now = platform::NowSeconds();
    // The ages are 15 days, 15 days plus one second, 13 days and exactly 14 days.
    WriteFileBytes(folder / kOptInListFile, PackPendingOptIns({
                                                {"111111111111", "Old\\1", now - 15 * kDay},
                                                {"222222222222", "Old\\2", now - 15 * kDay - 1},
                                                {"333333333333", "Kept\\3", now - 13 * kDay},
                                                {"444444444444", "Edge\\4", now - 14 * kDay},
                                            }));
    Add("New\\5");
    const auto records = UnpackPendingOptIns(Pending());
    // Only records strictly older than 14*kDay are removed, so two go, the 13-day and 14-day ones
    // stay, and the new record is appended last.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].reference, "Kept\\3");
    EXPECT_EQ(records[1].reference, "Edge\\4");  // exactly fourteen days is not yet older
    EXPECT_EQ(records[2].reference, "New\\5");
}

TEST_F(OptInTest, TakingAKeyTwice) {
    const std::string other = Add("Loan\\16");
    const std::string key = Add("Loan\\17");
    std::string reference;
    EXPECT_TRUE(COptInManager().TakePending(key, reference));
    EXPECT_EQ(reference, "Loan\\17");
    const std::string after = Pending();
    // One record, 264 bytes, is left after taking one of the two.
    EXPECT_EQ(after.size(), 264u);
    reference.clear();
    EXPECT_FALSE(COptInManager().TakePending(key, reference));
    // A failed take leaves the reference untouched and the file unchanged.
    EXPECT_EQ(reference, "");
    EXPECT_EQ(Pending(), after);
    EXPECT_TRUE(COptInManager().TakePending(other, reference));
    // Taking the last record leaves an empty file.
    EXPECT_EQ(Pending(), "");
}

TEST_F(OptInTest, AnExpiredKeyIsNotTakenAndTheFileStays) {
    const std::string key = Add("Loan\\17");
    // After 15 days the record has expired: it is refused but not purged, so the file stays
    // identical.
    Advance(15 * kDay);
    const std::string before = Pending();
    std::string reference;
    EXPECT_FALSE(COptInManager().TakePending(key, reference));
    EXPECT_EQ(Pending(), before);
}

TEST_F(OptInTest, RefusedRegistrationsLeaveTheFile) {
    Add("Loan\\1");
    const std::string before = Pending();
    std::string key;
    // A 128-character reference is refused, with the key left empty and the file unchanged; 127
    // characters are accepted.
    EXPECT_FALSE(COptInManager().AddPending(std::string(128, 'r'), key));
    EXPECT_TRUE(key.empty());
    EXPECT_EQ(Pending(), before);
    EXPECT_TRUE(COptInManager().AddPending(std::string(127, 'r'), key));
    std::string reference;
    // An empty key is never taken.
    EXPECT_FALSE(COptInManager().TakePending("", reference));
}

TEST_F(OptInTest, AListThatIsAFolderRegistersNothing) {
    // A folder where the list file should be makes both registration and taking fail.
    std::filesystem::create_directory(folder / kOptInListFile);
    std::string key;
    EXPECT_FALSE(COptInManager().AddPending("Loan\\17", key));
    std::string reference;
    EXPECT_FALSE(COptInManager().TakePending("123456789012", reference));
}

TEST_F(OptInTest, BusyListsAreLeftAsTheyWere) {
    Add("Loan\\1");
    WriteFileBytes(folder / kOptOutListFile, "ann@x.com\r\n");
    const std::string pending = Pending();
    {
        // Another process holds a lock on each list for the whole block.
        test_support::LockHolder pending_holder(
            test_support::PythonLockfHolder((folder / kOptInListFile).string(), false));
        test_support::LockHolder opt_out_holder(
            test_support::PythonLockfHolder((folder / kOptOutListFile).string(), false));
        std::string key, reference;
        EXPECT_FALSE(COptInManager().AddPending("Loan\\2", key));
        EXPECT_FALSE(COptInManager().TakePending(UnpackPendingOptIns(pending)[0].key, reference));
        COptInManager manager;
        // AddOptOut returns nothing. OptOutOpenFailed stays false, so a busy list is not reported
        // as an open failure, yet the address is not written.
        manager.AddOptOut("bob@x.com");
        EXPECT_FALSE(manager.OptOutOpenFailed());
    }
    // Once the holders have gone, both files are exactly as before.
    EXPECT_EQ(Pending(), pending);
    EXPECT_EQ(OptOut(), "ann@x.com\r\n");
}

TEST_F(OptInTest, TwoProcessesRegisteringAtOnceKeepEveryRecord) {
    std::string outputs[2];
    platform::RunResult results[2];
    std::thread writers[2];
    const char* prefixes[2] = {"First", "Second"};
    for (int w = 0; w < 2; ++w) {
        // Each thread runs a separate helper process that registers 50 references under its
        // prefix; the threads only serve to run the two processes at the same time.
        writers[w] = std::thread([&, w] {
            results[w] = platform::RunProcessCapture({file_peer_PATH, folder.str(), "addpending", prefixes[w], "50"},
                                                     outputs[w]);
        });
    }
    for (int w = 0; w < 2; ++w) {
        writers[w].join();
        EXPECT_EQ(results[w].exit_status, 0) << outputs[w];
    }
    const auto records = UnpackPendingOptIns(Pending());
    // 100 records with 100 distinct keys and references show that no write from either process was
    // lost and that no key was given twice.
    ASSERT_EQ(records.size(), 100u);
    std::set<std::string> keys, references;
    for (const auto& record : records) {
        EXPECT_TRUE(IsKey(record.key)) << record.key;
        keys.insert(record.key);
        references.insert(record.reference);
    }
    EXPECT_EQ(keys.size(), 100u);
    EXPECT_EQ(references.size(), 100u);
}

TEST_F(OptInTest, OptOutListMatchesWholeLinesIgnoringCase) {
    struct Case {
        const char* before;  // nullptr: no file
        const char* address;
        const char* after;
    } cases[] = {
        {nullptr, "ann@x.com", "ann@x.com\r\n"},
        {"ann@x.com\r\n", "ANN@X.COM", "ann@x.com\r\n"},
        {"joann@x.com\r\n", "ann@x.com", "joann@x.com\r\nann@x.com\r\n"},
        {"ann@x.com.au\r\n", "ann@x.com", "ann@x.com.au\r\nann@x.com\r\n"},
        {"ann@x.com", "bob@x.com", "ann@x.com\r\nbob@x.com\r\n"},
        {"ann@x.com\n", "bob@x.com", "ann@x.com\nbob@x.com\r\n"},
        {"ann@x.com\r\n", "", "ann@x.com\r\n"},
        {nullptr, "", nullptr},
        {"", "bob@x.com", "bob@x.com\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from its own state; a nullptr in before means no file at all.
        std::filesystem::remove(folder / kOptOutListFile);
        if (c.before) WriteFileBytes(folder / kOptOutListFile, c.before);
        COptInManager().AddOptOut(c.address);
        if (c.after) {
            EXPECT_EQ(OptOut(), c.after) << c.address;
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / kOptOutListFile)) << c.address;
        }
    }
}

TEST_F(OptInTest, OptOutCommandAddsOnlyOneValidAddress) {
    struct Case {
        const char* received;
        const char* added;  // empty: nothing
    } cases[] = {
        {"XXXXXCOMMANDXXXXX: @@@@@OPTOUTCOMMAND@@@@@ann@x.com more\r\n", "ann@x.com"},
        {"XXXXXCOMMANDXXXXX: @@@@@OPTOUTCOMMAND@@@@@bob@x.com\r\nName: x\r\n", "bob@x.com"},
        {"@@@@@OPTOUTCOMMAND@@@@@cid@x.com", "cid@x.com"},
        {"XXXXXCOMMANDXXXXX: @@@@@OPTOUTCOMMAND@@@@@ \r\n", ""},
        {"XXXXXCOMMANDXXXXX: @@@@@OPTOUTCOMMAND@@@@@nobody\r\n", ""},
        {"XXXXXCOMMANDXXXXX: @@@@@OPTOUTCOMMAND@@@@@a<b>@x.com\r\n", ""},
        {"XXXXXCOMMANDXXXXX: ann@x.com\r\n", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder / kOptOutListFile);
        ApplyOptOutCommand(c.received);
        // An added address appears followed by CRLF; otherwise the file is expected to be missing
        // or empty.
        const std::string expected = *c.added ? std::string(c.added) + "\r\n" : "";
        const bool exists = std::filesystem::exists(folder / kOptOutListFile);
        EXPECT_EQ(exists ? OptOut() : "", expected) << c.received;
    }
}

TEST(OptInCommands, KeyIsTheDigitRunAfterTheMarker) {
    struct Case {
        const char* received;
        const char* key;
    } cases[] = {
        {"XXXXXCOMMANDXXXXX: @@@@@OPTINCOMMAND@@@@@123456789012\r\n", "123456789012"},
        {"@@@@@OPTINCOMMAND@@@@@12ab34", "12"},
        {"@@@@@OPTINCOMMAND@@@@@ 12", ""},
        {"@@@@@OPTINCOMMAND@@@@@", ""},
        {"no marker 123", ""},
        {"@@@@@OPTINCOMMAND@@@@@7 @@@@@OPTINCOMMAND@@@@@8", "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(OptInKeyFromCommand(c.received), c.key) << c.received;
}

TEST(OptInCommands, DoubleOptInPolicy) {
    struct Case {
        const char* form;
        const char* company;
        bool expected;
    } cases[] = {
        {"", "Double Opt In", true},       {"Single Opt in", "Double Opt In", false},
        {"double opt in", "", true},       {"", "Single Opt in", false},
        {"", " ", false},                  {"Ignore Opt In", "Double Opt In", false},
        {"DOUBLE OPT IN", "Single Opt in", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDoubleOptIn(c.form, c.company), c.expected) << c.form << "|" << c.company;
}

}  // namespace
